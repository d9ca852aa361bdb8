#pragma once
// One subsystem's part of AppState, held without its definition: the part's own header (in its
// subsystem's folder, often on a floor above core) defines it, and `make_part` is called where the
// definition is seen, so the deleter it stores is the only code that needs it.

#include <memory>
#include <utility>

namespace vesk::core {

template <class T>
using StatePart = std::unique_ptr<T, void (*)(T*)>;

template <class T, class... Args>
StatePart<T> make_part(Args&&... args) {
  return StatePart<T>(new T(std::forward<Args>(args)...), [](T* part) { delete part; });
}

}  // namespace vesk::core
