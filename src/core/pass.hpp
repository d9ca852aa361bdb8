#pragma once
// A pass only `Owner` can make: a state member handed out for a `Pass<Owner>` is reachable from
// that owner alone, whatever includes the state's header. Tests get theirs through `testing::StatePass`.

namespace vesk::testing {
struct StatePass;
}

namespace vesk::core {

template <class Owner>
class Pass {
  friend Owner;
  friend struct testing::StatePass;
  constexpr Pass() = default;
};

}  // namespace vesk::core
