#pragma once
// The import files' part of AppState, which AppState holds without knowing it: only `ImportFiles`
// (lockbox/import_read.cpp), setup and the tests include this header.

#include <optional>
#include <string>

#include "core/lock_order.hpp"
#include "util/mutex.hpp"
#include "util/thread_annotations.hpp"

namespace vesk::lockbox {

struct ImportState {
  // Taken last: no other mutex is taken while it is held.
  util::Mutex last_import_mu ACQUIRED_AFTER(core::lock_order::last);
  // The export file last read, the only one import_delete_file may remove.
  std::optional<std::string> last_import GUARDED_BY(last_import_mu);
};

}  // namespace vesk::lockbox
