/*
 * Keeps the texts copied from the lockbox in one process-wide table, guarded by its own mutex and
 * keyed by ids counting up from 1. A text leaves the table by its id through take_copy or together
 * with all others of its clipboard through clear_pending_copies. Both move it out under the mutex,
 * so one caller alone gets each text.
 */
#include "core/lockbox_copies.hpp"

#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/clipboard.hpp"

namespace vesk::core {
namespace {

struct Copy {
  platform::Clipboard* clipboard;
  util::SecureString text;
};

struct Pending {
  std::mutex mu;
  std::uint64_t next = 1;
  std::map<std::uint64_t, Copy> copies;
};

Pending& pending() {
  static Pending* p = new Pending();  // never destroyed: clearing threads may outlive main
  return *p;
}

}  // namespace

std::uint64_t remember_copy(platform::Clipboard& clipboard, util::SecureString text) {
  Pending& p = pending();
  std::lock_guard<std::mutex> hold(p.mu);
  const std::uint64_t id = p.next++;
  p.copies.emplace(id, Copy{&clipboard, std::move(text)});
  return id;
}

std::optional<util::SecureString> take_copy(std::uint64_t id) {
  Pending& p = pending();
  std::lock_guard<std::mutex> hold(p.mu);
  auto it = p.copies.find(id);
  if (it == p.copies.end()) return std::nullopt;
  util::SecureString text = std::move(it->second.text);
  p.copies.erase(it);
  return text;
}

bool clipboard_holds(platform::Clipboard& clipboard, const util::SecureString& text) {
  auto current = clipboard.read_text();
  if (!current) return false;
  // Cuts each side at its first zero character: a copied "ab\0cd" matches a clipboard that reads
  // "ab". Without a zero, find gives npos and substr keeps the whole text.
  const auto held = [](std::string_view t) { return t.substr(0, t.find('\0')); };
  const bool same = held(*current) == held(text.view());
  util::wipe_string(*current);
  return same;
}

void clear_pending_copies(platform::Clipboard& clipboard) {
  std::vector<util::SecureString> texts;
  {
    Pending& p = pending();
    std::lock_guard<std::mutex> hold(p.mu);
    for (auto it = p.copies.begin(); it != p.copies.end();) {
      if (it->second.clipboard != &clipboard) {
        ++it;
        continue;
      }
      texts.push_back(std::move(it->second.text));
      it = p.copies.erase(it);
    }
  }
  // The clipboard is read with no mutex held: on the desktop it is the main thread's work.
  for (const auto& text : texts) {
    if (clipboard_holds(clipboard, text)) {
      (void)clipboard.clear();
      // One clear empties the clipboard, so the remaining texts need no compare.
      break;
    }
  }
}

}  // namespace vesk::core
