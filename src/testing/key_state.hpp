#pragma once
// The keys' state as tests set it up and look at it, past its owner.

#include <optional>
#include <shared_mutex>
#include <string>

#include "core/app_state.hpp"
#include "testing/state_pass.hpp"

namespace vesk::testing {

inline util::Guarded<core::SecurityState>& security(core::AppState& state) {
  return state.security(StatePass::of<core::Keys>());
}

inline util::Guarded<core::LockboxState>& vault(core::AppState& state) {
  return state.vault(StatePass::of<core::Keys>());
}

inline std::shared_mutex& key_change(core::AppState& state) {
  return state.key_change(StatePass::of<core::Keys>());
}

inline util::Guarded<std::optional<std::string>>& last_import(core::AppState& state) {
  return state.last_import(StatePass::of<lockbox::ImportFiles>());
}

}  // namespace vesk::testing
