/*
 * Turns a launch request's mode word and optional session id into a LaunchMode, looking at the id
 * only when a session is to be resumed.
 */
#include "desktop/launch_mode.hpp"

namespace vesk::desktop {
namespace {

bool ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool session_id_ok(std::string_view id) {
  // The first character can't be "-", so an id such as "-6f1c" never reaches the agent's command
  // line looking like an option.
  if (id.empty() || id.size() > 64 || !ascii_alnum(id[0])) return false;
  for (char c : id) {
    if (!ascii_alnum(c) && c != '-') return false;
  }
  return true;
}

}  // namespace

Result<LaunchMode> parse_launch_mode(std::string_view mode, const std::optional<std::string>& session) {
  if (mode == "resume") {
    if (!session) return fail_message("Choose a session to resume.");
    if (!session_id_ok(*session)) return fail_message("That session id doesn't look right.");
    return LaunchMode(ResumeSession{*session});
  }
  if (mode == "continue") return LaunchMode(ContinueLast{});
  return LaunchMode(NewConversation{});
}

}  // namespace vesk::desktop
