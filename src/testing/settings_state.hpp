#pragma once
// The settings in force as tests set them, past their owner (nothing is stored).

#include "core/app_state.hpp"
#include "core/settings_state.hpp"
#include "testing/guarded_member.hpp"
#include "testing/state_pass.hpp"

namespace vesk::core {
class SettingsOwner;
}

namespace vesk::testing {

// Tests are not analysed: the member is handed out with its mutex, not under it.
inline GuardedMember<core::Settings> settings(core::AppState& state) NO_THREAD_SAFETY_ANALYSIS {
  core::SettingsState& part = state.settings(StatePass::of<core::SettingsOwner>());
  return {part.settings_mu, part.settings};
}

}  // namespace vesk::testing
