/*
 * Vets file names and reads the fallback document names from the Codex configuration.
 * `codex_fallback_names` loads the file, and `fallback_names_in` strips its comments, finds the
 * key and cuts its bracketed list at the commas. Each piece then passes through
 * `codex_fallback_name`, which drops unfit ones. This is a text scan, not a TOML parser, and a
 * failure at any stage gives an empty list, not an error.
 */
#include "agents/agent_names.hpp"

#include <algorithm>
#include <array>

#include "core/safe_file.hpp"
#include "util/path.hpp"
#include "util/unicode.hpp"

namespace vesk::agents {

namespace {

constexpr std::size_t kConfigCap = 1u << 20;
constexpr std::size_t kMaxFallbackNames = 20;
constexpr std::string_view kFallbackKey = "project_doc_fallback_filenames";

}  // namespace

bool valid_file_name(std::string_view name) {
  // The limit is 199 bytes, not characters, so names beyond ASCII reach it sooner.
  if (name.empty() || name.size() > 199 || name == "." || name == "..") return false;
  if (name.front() == '.' || name.back() == '.' || name.back() == ' ') return false;
  std::size_t pos = 0;
  while (pos < name.size()) {
    // Moves `pos` past the character it returns, which is what advances the loop.
    const char32_t c = util::next_code_point(name, pos);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    if (std::u32string_view(U"/\\:*?\"<>|").find(c) != std::u32string_view::npos) return false;
  }
  return true;
}

// Expects text already in lower case and matches anywhere in it, so "authors.md" counts as secret
// because of "auth".
bool looks_secret(std::string_view lower) {
  static constexpr std::array<std::string_view, 5> kWords = {"auth", "credential", "secret", "token", "password"};
  return std::any_of(kWords.begin(), kWords.end(), [&](std::string_view w) { return lower.find(w) != std::string_view::npos; });
}

std::optional<std::string> codex_fallback_name(std::string_view raw) {
  const std::string trimmed = util::trim(raw);
  std::string_view name = trimmed;
  // Quotes of either kind are stripped from each end without being paired.
  const auto quote = [](char c) { return c == '"' || c == '\''; };
  while (!name.empty() && quote(name.front())) name.remove_prefix(1);
  while (!name.empty() && quote(name.back())) name.remove_suffix(1);
  if (name.empty() || !valid_file_name(name)) return std::nullopt;
  // The checks use the lower-case copy, while the returned name keeps its own case: "TEAM.MD"
  // passes and stays "TEAM.MD".
  const std::string lower = util::to_lower_full(name);
  const auto stem = util::file_stem_of(lower);
  if (!stem) return std::nullopt;
  // Steps over the stem and the dot: "notes.md" has a stem of 5, so the extension starts at 6.
  const std::string_view ext = std::string_view(lower).substr(stem->size() + 1);
  if (ext != "md" && ext != "txt") return std::nullopt;
  if (looks_secret(lower)) return std::nullopt;
  return std::string(name);
}

std::string strip_toml_comments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    // The quote state starts afresh on each line, so an unclosed quote cannot hide comments
    // further down.
    char open = 0;
    std::size_t keep = line.size();
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (open != 0) {
        // Skips the escaped character, so \" does not close the string; single-quoted TOML strings
        // have no escapes.
        if (open == '"' && c == '\\') ++i;
        else if (c == open) open = 0;
      } else if (c == '"' || c == '\'') {
        open = c;
      } else if (c == '#') {
        keep = i;
        break;
      }
    }
    out.append(line.substr(0, keep));
    out.push_back('\n');
    pos = end + 1;
  }
  return out;
}

std::vector<std::string> fallback_names_in(std::string_view config) {
  const std::string clean = strip_toml_comments(config);
  const std::string_view text = clean;
  std::size_t pos = 0;
  std::size_t value_at = std::string_view::npos;
  while (pos < text.size()) {
    auto end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    const auto eq = line.find('=');
    // The whole text before the first "=" must be the key, and the first such line wins.
    if (eq != std::string_view::npos && util::trim(line.substr(0, eq)) == kFallbackKey) {
      value_at = pos + eq + 1;
      break;
    }
    pos = end + 1;
  }
  if (value_at == std::string_view::npos) return {};
  // Searches on from the value through the rest of the text, not just its line, so the list may
  // span several lines.
  const auto open = text.find('[', value_at);
  if (open == std::string_view::npos) return {};
  const auto close = text.find(']', open + 1);
  if (close == std::string_view::npos) return {};
  std::vector<std::string> names;
  std::string_view list = text.substr(open + 1, close - open - 1);
  // Only accepted names count toward the 20; rejected pieces use up no place.
  while (names.size() < kMaxFallbackNames) {
    const auto comma = list.find(',');
    // Without a comma this takes the rest of the list. A trailing comma leaves an empty last
    // piece, which is rejected.
    if (auto name = codex_fallback_name(list.substr(0, comma))) names.push_back(std::move(*name));
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return names;
}

std::vector<std::string> codex_fallback_names(const std::string& codex_home) {
  auto text = core::read_file_capped(util::join_path(codex_home, "config.toml"), kConfigCap);
  if (!text) return {};
  return fallback_names_in(*text);
}

}  // namespace vesk::agents
