#pragma once
// The fixed description the program is built with: identity, the declared window, the policy,
// the embedded assets, the capabilities and the update feed. Immutable once built.

#include <expected>
#include <string>

#include "context/update_feed.hpp"
#include "platform/windows.hpp"

namespace vesk::context {

struct AppContext {
  std::string product_name;
  std::string version;
  std::string identifier;
  platform::WindowOptions main_window;
  std::string content_security_policy;
  UpdateFeed update_feed;
};

// Fails when the embedded entry page is missing or damaged.
[[nodiscard]] std::expected<AppContext, std::string> build_app_context();

// Builds the context on a thread of its own with an 8 MiB stack and waits for it. Ends the
// process with "unable to create thread with 8MiB stack" when the thread can't be made, and
// with code 101 (after a line on standard error) when building fails.
AppContext app_context_thread();

}  // namespace vesk::context
