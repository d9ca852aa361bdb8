#pragma once
// Copying one field of a lockbox entry to the clipboard, and clearing it again after the delay.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "core/error.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::core {
class App;
}

namespace vesk::platform {
class Clipboard;
}

namespace vesk::lockbox {

// Puts the field ("password", "username", "url" or "notes", or "code": the current 2FA code of
// its seed) of a secret on the clipboard, kept
// out of clipboard history, and returns the clipboardClearSeconds read for this copy; unless that
// is 0, a short-lived thread clears the clipboard that many seconds later if it still holds the
// copied text. Fails with "That field can't be copied." (checked first), load_secret's errors,
// "Nothing to copy." (also for an entry without a seed), "This entry's 2FA seed can't be read." or
// "Couldn't copy: " and the clipboard's reason. A lock clears a pending copy at once.
[[nodiscard]] Result<std::uint32_t> vault_copy(core::App& app, const std::string& id, const std::string& field);

// The clearing thread's body: keeps `text` among the pending copies, sleeps, then empties the
// clipboard only when it still holds `text` and no lock has cleared it meanwhile. Silent on every
// failure; `text` is wiped when the job ends.
void clear_clipboard_if_unchanged(platform::Clipboard& clipboard, util::SecureString text, std::chrono::seconds delay);

// How clearing threads wait; tests replace it so they need not sleep. Empty restores the real sleep.
using ClearSleeper = std::function<void(std::chrono::seconds)>;
void set_clear_sleeper(ClearSleeper sleeper);

// Clearing threads started and not finished yet.
int clipboard_clears_pending();

}  // namespace vesk::lockbox
