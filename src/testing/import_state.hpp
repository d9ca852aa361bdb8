#pragma once
// The export file last read as tests look at it and set it, past its owner.

#include <optional>
#include <string>

#include "core/app_state.hpp"
#include "lockbox/import_state.hpp"
#include "testing/guarded_member.hpp"
#include "testing/state_pass.hpp"

namespace vesk::lockbox {
class ImportFiles;
}

namespace vesk::testing {

// Tests are not analysed: the member is handed out with its mutex, not under it.
inline GuardedMember<std::optional<std::string>> last_import(core::AppState& state) NO_THREAD_SAFETY_ANALYSIS {
  lockbox::ImportState& files = state.import_files(StatePass::of<lockbox::ImportFiles>());
  return {files.last_import_mu, files.last_import};
}

}  // namespace vesk::testing
