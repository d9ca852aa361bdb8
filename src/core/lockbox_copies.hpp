#pragma once
// The lockbox copies still waiting for their clear. The copied text lives here, not in the
// sleeping clearing thread, so a lock can clear the clipboard at once and wipe the text.

#include <cstdint>
#include <optional>

#include "util/secure_bytes.hpp"

namespace vesk::platform {
class Clipboard;
}

namespace vesk::core {

// Keeps `text`, copied to `clipboard`, until its clear; the id is the clearing thread's.
std::uint64_t remember_copy(platform::Clipboard& clipboard, util::SecureString text);
// The text of a copy not cleared yet, taken out (none once a lock has cleared it).
std::optional<util::SecureString> take_copy(std::uint64_t id);
// Empties `clipboard` when it still holds the text of a pending copy; every pending copy of it
// is then forgotten and wiped. Silent on every failure. For the lockbox's and the app's locks.
void clear_pending_copies(platform::Clipboard& clipboard);
// Whether the clipboard still holds `text`, compared as the native clipboard keeps it (its text
// ends at a zero character).
bool clipboard_holds(platform::Clipboard& clipboard, const util::SecureString& text);

}  // namespace vesk::core
