#include "lockbox/secret_copy.hpp"

#include <atomic>
#include <mutex>
#include <thread>

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/settings_owner.hpp"
#include "lockbox/secret_load.hpp"
#include "platform/clipboard.hpp"

namespace vesk::lockbox {
namespace {

constexpr const char* kCopyable[] = {"password", "username", "url", "notes"};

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

void clear_clipboard_if_unchanged(platform::Clipboard& clipboard, util::SecureString text, std::chrono::seconds delay) {
  sleep_for(delay);
  auto current = clipboard.read_text();
  if (!current) return;
  // The native clipboard's text ends at its first zero character, so it holds only the part of
  // the copied text before one: that part is what is compared.
  const auto held = [](std::string_view t) { return t.substr(0, t.find('\0')); };
  const bool unchanged = held(*current) == held(text.view());
  util::wipe_string(*current);
  // Something else copied meanwhile stays where it is.
  if (unchanged) (void)clipboard.clear();
}

Result<std::uint32_t> vault_copy(core::App& app, const std::string& id, const std::string& field) {
  if (!copyable(field)) return fail_message("That field can't be copied.");
  auto secret = load_secret(app, id);
  if (!secret) return fail(secret.error());
  const auto& data = secret->data;
  auto member = data.is_object() ? data.find(field) : data.end();
  if (!data.is_object() || member == data.end() || !member->is_string() ||
      member->get_ref<const std::string&>().empty())
    return fail_message("Nothing to copy.");
  util::SecureString text(member->get<std::string>());

  const std::uint32_t seconds = core::SettingsOwner::field(*app.state(), &core::Settings::clipboard_clear_seconds);
  auto& clipboard = app.platform().clipboard;
  if (auto ok = clipboard.write_text(text.str(), true); !ok) return fail_message("Couldn't copy: " + ok.error());
  if (seconds == 0) return seconds;

  ++pending;
  try {
    std::thread([&clipboard, text = std::move(text), seconds]() mutable {
      clear_clipboard_if_unchanged(clipboard, std::move(text), std::chrono::seconds(seconds));
      --pending;
    }).detach();
  } catch (const std::system_error&) {
    // No thread: the copy stands and is not cleared; the text was wiped with the lambda.
    --pending;
  }
  return seconds;
}

}  // namespace vesk::lockbox
