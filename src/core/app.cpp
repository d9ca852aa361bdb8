/*
 * Owns the application state and publishes it to other threads through an atomic pointer.
 */
#include "core/app.hpp"

#include "core/app_state.hpp"
#include "platform/clock.hpp"

namespace vesk::core {

App::App(platform::Platform platform, Runtime& runtime) : platform_(platform), runtime_(runtime) {}

// Defined here, where AppState is complete, because destroying the unique_ptr needs its
// definition.
App::~App() = default;

std::int64_t App::now_ms() { return platform_.clock.now_ms(); }

void App::manage_state(std::unique_ptr<AppState> state) {
  if (state_ != nullptr) return;
  state_ = std::move(state);
  // Pairs with the acquire load in state(): a thread that sees the pointer also sees the finished
  // object behind it.
  state_ptr_.store(state_.get(), std::memory_order_release);
}

}  // namespace vesk::core
