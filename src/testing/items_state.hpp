#pragma once
// The item database and the first list as tests and benchmarks set them up and look at them,
// past their owner.

#include "core/app_state.hpp"
#include "store/items_state.hpp"
#include "testing/guarded_member.hpp"
#include "testing/state_pass.hpp"

namespace vesk::store {
class Items;
}

namespace vesk::testing {

// Tests are not analysed: the connection is handed out with its mutex, not under it.
inline GuardedMember<core::Db> items_db(core::AppState& state) NO_THREAD_SAFETY_ANALYSIS {
  store::ItemsState& items = state.items(StatePass::of<store::Items>());
  return {items.db_mu, items.db};
}

inline store::FirstList& first_list(core::AppState& state) {
  return state.items(StatePass::of<store::Items>()).first_list;
}

}  // namespace vesk::testing
