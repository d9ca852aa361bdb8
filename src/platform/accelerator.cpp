/*
 * Parses shortcut text such as "shift+ctrl+a" into modifier flags and one key name, and turns the
 * result back into canonical text and a number. parse_accelerator splits at "+", trims each part,
 * and takes it as a modifier or passes it to key_name. Letter case, alias spellings and modifier
 * order vanish on the way: "shift+ctrl+a" and "Control+Shift+KeyA" both become "Ctrl+Shift+A" and
 * share an id.
 */
#include "platform/accelerator.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace vesk::platform {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // The lambda takes unsigned char because std::tolower is undefined for negative char values.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

struct NamedKey {
  std::string_view alias;
  std::string_view name;
};

// Aliases must be lower case, as key_name compares them with a lowered token. The lowered form of
// each name is an alias too, so canonical text parses back.
constexpr std::array<NamedKey, 30> kNamedKeys{{
    {"space", "Space"},       {"enter", "Enter"},     {"return", "Enter"},       {"tab", "Tab"},
    {"escape", "Escape"},     {"esc", "Escape"},      {"backspace", "Backspace"}, {"delete", "Delete"},
    {"del", "Delete"},        {"insert", "Insert"},   {"home", "Home"},          {"end", "End"},
    {"pageup", "PageUp"},     {"pagedown", "PageDown"}, {"up", "Up"},            {"down", "Down"},
    {"left", "Left"},         {"right", "Right"},     {"arrowup", "Up"},         {"arrowdown", "Down"},
    {"arrowleft", "Left"},    {"arrowright", "Right"}, {"plus", "Plus"},         {"minus", "Minus"},
    {"comma", "Comma"},       {"period", "Period"},   {"slash", "Slash"},        {"backquote", "Backquote"},
    {"semicolon", "Semicolon"}, {"quote", "Quote"},
}};

PResult<std::string> key_name(std::string_view token) {
  const std::string l = lower(token);
  if (l.size() == 1 && std::isalnum(static_cast<unsigned char>(l[0])))
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(l[0]))));
  if (l.size() == 4 && l.starts_with("key") && std::isalpha(static_cast<unsigned char>(l[3])))
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(l[3]))));
  if (l.size() == 6 && l.starts_with("digit") && std::isdigit(static_cast<unsigned char>(l[5])))
    return std::string(1, l[5]);
  // At most two digits reach stoi, so it can't overflow. "f05" gives "F5", while "f0" and "f25"
  // fall through to the error; a lone "f" was already taken as a letter.
  if (l.size() >= 2 && l.size() <= 3 && l[0] == 'f') {
    const std::string digits = l.substr(1);
    if (std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) {
      const int n = std::stoi(digits);
      if (n >= 1 && n <= 24) return "F" + std::to_string(n);
    }
  }
  for (const auto& k : kNamedKeys)
    if (k.alias == l) return std::string(k.name);
  return std::unexpected("unknown key \"" + std::string(token) + "\"");
}

}  // namespace

std::string Accelerator::canonical() const {
  std::string out;
  if (ctrl) out += "Ctrl+";
  if (alt) out += "Alt+";
  if (shift) out += "Shift+";
  if (super) out += "Super+";
  return out + key;
}

std::uint32_t Accelerator::id() const {
  // FNV-1a over the canonical text: stable across runs and backends.
  std::uint32_t h = 2166136261u;
  // The multiplication wraps at 32 bits, as the hash expects; two different shortcuts can
  // therefore share an id.
  for (unsigned char c : canonical()) h = (h ^ c) * 16777619u;
  return h;
}

PResult<Accelerator> parse_accelerator(const std::string& text) {
  Accelerator acc;
  bool have_key = false;
  std::size_t start = 0;
  // With <= a trailing separator yields one more, empty part, so "A+" is refused; < would accept
  // it as "A". Empty text is refused the same way.
  while (start <= text.size()) {
    std::size_t end = text.find('+', start);
    if (end == std::string::npos) end = text.size();
    // In "Ctrl++" the second "+" is found at 5, the last index. Moving end to 6 makes start 7, so
    // the loop stops instead of meeting another empty part.
    std::string token = text.substr(start, end - start);
    // A trailing "+" names the plus key ("Ctrl++").
    if (token.empty() && end == text.size() - 1 && end + 1 == text.size()) token = "plus", end = text.size();
    const auto first = token.find_first_not_of(" \t");
    const auto last = token.find_last_not_of(" \t");
    token = first == std::string::npos ? "" : token.substr(first, last - first + 1);
    if (token.empty()) return std::unexpected("empty part in \"" + text + "\"");
    const std::string l = lower(token);
    bool* modifier = nullptr;
    if (l == "ctrl" || l == "control" || l == "cmdorctrl" || l == "commandorcontrol") modifier = &acc.ctrl;
    else if (l == "alt" || l == "option") modifier = &acc.alt;
    else if (l == "shift") modifier = &acc.shift;
    else if (l == "super" || l == "meta" || l == "cmd" || l == "command" || l == "win") modifier = &acc.super;
    if (modifier != nullptr) {
      if (have_key) return std::unexpected("a modifier follows the key in \"" + text + "\"");
      // "Ctrl+Control+A" fails here, since both spellings point at the same flag.
      if (*modifier) return std::unexpected("modifier \"" + token + "\" given twice");
      *modifier = true;
    } else {
      if (have_key) return std::unexpected("more than one key in \"" + text + "\"");
      auto name = key_name(token);
      if (!name) return std::unexpected(name.error());
      acc.key = *name;
      have_key = true;
    }
    start = end + 1;
  }
  // Reached with modifiers alone, such as "Ctrl+Shift".
  if (!have_key) return std::unexpected("no key in \"" + text + "\"");
  return acc;
}

}  // namespace vesk::platform
