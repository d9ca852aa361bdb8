#pragma once
// How an agent starts: new, continuing the last conversation, or resuming a chosen session.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/error.hpp"

namespace vesk::desktop {

struct NewConversation {
  bool operator==(const NewConversation&) const = default;
};
struct ContinueLast {
  bool operator==(const ContinueLast&) const = default;
};
struct ResumeSession {
  std::string id;
  bool operator==(const ResumeSession&) const = default;
};
using LaunchMode = std::variant<NewConversation, ContinueLast, ResumeSession>;

// "resume" needs an id of 1 to 64 ASCII letters, digits and "-", starting with a letter or digit;
// "continue" continues; any other text (case matters, no trimming) starts a new conversation and
// ignores the id.
[[nodiscard]] Result<LaunchMode> parse_launch_mode(std::string_view mode,
                                                   const std::optional<std::string>& session);

}  // namespace vesk::desktop
