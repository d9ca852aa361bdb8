#pragma once
// Tests reach any owner's state directly, to set it up or to look at it.

#include "core/pass.hpp"

namespace vesk::testing {

struct StatePass {
  template <class Owner>
  static core::Pass<Owner> of() {
    return {};
  }
};

}  // namespace vesk::testing
