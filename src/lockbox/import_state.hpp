#pragma once
// The import files' part of AppState, which AppState holds without knowing it: only `ImportFiles`
// (lockbox/import_read.cpp), setup and the tests include this header.

#include <optional>
#include <string>

#include "util/mutex.hpp"
#include "util/thread_annotations.hpp"

namespace vesk::lockbox {

struct ImportState {
  // Never held with another mutex, so it has no place in core/lock_order.hpp.
  util::Mutex mu;
  // The export file last read, the only one import_delete_file may remove.
  std::optional<std::string> last_import GUARDED_BY(mu);
};

}  // namespace vesk::lockbox
