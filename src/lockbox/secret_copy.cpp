#include "lockbox/secret_copy.hpp"

#include <atomic>
#include <mutex>
#include <thread>

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/lockbox_copies.hpp"
#include "core/settings_owner.hpp"
#include "lockbox/secret_load.hpp"
#include "lockbox/totp.hpp"
#include "platform/clipboard.hpp"
#include "platform/clock.hpp"

namespace vesk::lockbox {
namespace {

// "code" is the current 2FA code of the entry's seed, never the seed itself.
constexpr const char* kCopyable[] = {"password", "username", "url", "notes", "code"};

std::mutex sleeper_mu;
ClearSleeper sleeper_override;
std::atomic<int> pending{0};

void sleep_for(std::chrono::seconds delay) {
  ClearSleeper sleeper;
  {
    std::lock_guard<std::mutex> hold(sleeper_mu);
    sleeper = sleeper_override;
  }
  if (sleeper) sleeper(delay);
  else std::this_thread::sleep_for(delay);
}

bool copyable(const std::string& field) {
  for (const char* name : kCopyable)
    if (field == name) return true;
  return false;
}

}  // namespace

void set_clear_sleeper(ClearSleeper sleeper) {
  std::lock_guard<std::mutex> hold(sleeper_mu);
  sleeper_override = std::move(sleeper);
}

int clipboard_clears_pending() { return pending.load(); }

namespace {

// After the delay, empties the clipboard when it still holds the pending copy's text and no lock
// has cleared it meanwhile; something else copied meanwhile stays where it is.
void clear_pending_copy(platform::Clipboard& clipboard, std::uint64_t copy, std::chrono::seconds delay) {
  sleep_for(delay);
  auto waiting = core::take_copy(copy);
  if (waiting && core::clipboard_holds(clipboard, *waiting)) (void)clipboard.clear();
}

}  // namespace

void clear_clipboard_if_unchanged(platform::Clipboard& clipboard, util::SecureString text, std::chrono::seconds delay) {
  clear_pending_copy(clipboard, core::remember_copy(clipboard, std::move(text)), delay);
}

namespace {

// The text `field` asks for: a member of the entry's data, or its current 2FA code.
Result<util::SecureString> copied_text(core::App& app, const crypto::Secret& secret, const std::string& field) {
  const auto& data = secret.data;
  if (field == "code") {
    auto code = totp_of(secret, app.platform().clock.now_ms());
    if (!code) return fail(code.error());
    if (!*code) return fail_message("Nothing to copy.");
    return util::SecureString(std::move((*code)->code));
  }
  auto member = data.is_object() ? data.find(field) : data.end();
  if (!data.is_object() || member == data.end() || !member->is_string() ||
      member->get_ref<const std::string&>().empty())
    return fail_message("Nothing to copy.");
  return util::SecureString(member->get<std::string>());
}

}  // namespace

Result<std::uint32_t> vault_copy(core::App& app, const std::string& id, const std::string& field) {
  if (!copyable(field)) return fail_message("That field can't be copied.");
  util::SecureString text;
  {
    auto secret = load_secret(app, id);
    if (!secret) return fail(secret.error());
    auto got = copied_text(app, *secret, field);
    if (!got) return fail(got.error());
    text = std::move(*got);
  }

  const std::uint32_t seconds = core::SettingsOwner::field(*app.state(), &core::Settings::clipboard_clear_seconds);
  auto& clipboard = app.platform().clipboard;
  if (auto ok = clipboard.write_text(text.str(), true); !ok) return fail_message("Couldn't copy: " + ok.error());
  if (seconds == 0) return seconds;

  // The text waits among the pending copies (not in the sleeping thread), where a lock clears it.
  const std::uint64_t copy = core::remember_copy(clipboard, std::move(text));
  ++pending;
  try {
    std::thread([&clipboard, copy, seconds] {
      clear_pending_copy(clipboard, copy, std::chrono::seconds(seconds));
      --pending;
    }).detach();
  } catch (const std::system_error&) {
    // No thread: the copy stands until a lock clears it.
    --pending;
  }
  return seconds;
}

}  // namespace vesk::lockbox
