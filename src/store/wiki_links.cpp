/*
 * Finds wiki links in Markdown and splits them into kind, title and label. find_wiki_links first
 * asks code_ranges for the fenced and inline code, then scans the gaps between those ranges and
 * hands each candidate's inner text to parse_wiki_link. Offsets are bytes of the UTF-8 text, while
 * the length limit is counted in UTF-16 units.
 */
#include "store/wiki_links.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "util/unicode.hpp"

namespace vesk::store {
namespace {

using Range = std::pair<std::size_t, std::size_t>;

// Several words may name one kind: "login" and "secret" both give secret. Words are stored in
// lower case because kind_of_word folds its input before comparing.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kKindWords{{
    {"note", "note"},
    {"project", "project"},
    {"folder", "folder"},
    {"subscription", "subscription"},
    {"sub", "subscription"},
    {"secret", "secret"},
    {"login", "secret"},
    {"sticky", "sticky"},
}};

bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::optional<std::string> kind_of_word(std::string_view word) {
  std::string lower(word);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (const auto& [w, kind] : kKindWords)
    if (lower == w) return std::string(kind);
  return std::nullopt;
}

// Without a further line feed this is the text's size, so callers that step to the end plus one
// must test against the size before reading.
std::size_t line_end(std::string_view text, std::size_t at) {
  const auto nl = text.find('\n', at);
  return nl == std::string_view::npos ? text.size() : nl;
}

// The fence mark of a line: up to three spaces, then three or more backticks or tildes.
struct FenceMark {
  char mark = 0;  // 0: the line is no fence
  std::size_t run = 0;
  std::size_t after = 0;  // offset after the mark
};

// Skips at most three spaces, so a fourth one is taken as the line's first character and the line
// is no fence.
FenceMark fence_mark(std::string_view text, std::size_t line) {
  std::size_t at = line;
  while (at < text.size() && at - line < 3 && text[at] == ' ') ++at;
  if (at >= text.size() || (text[at] != '`' && text[at] != '~')) return {};
  const char mark = text[at];
  std::size_t run = 0;
  while (at + run < text.size() && text[at + run] == mark) ++run;
  if (run < 3) return {};
  return {mark, run, at + run};
}

// Pairs single backticks within one line: in "a```b" the first two form an empty span and the
// third stays alone.
void inline_spans(std::string_view text, std::size_t from, std::size_t to, std::vector<Range>& out) {
  std::size_t at = from;
  while (at < to) {
    const auto open = text.find('`', at);
    if (open == std::string_view::npos || open >= to) return;
    std::size_t close = open + 1;
    while (close < to && text[close] != '`' && text[close] != '\n') ++close;
    if (close < to && text[close] == '`') {
      out.emplace_back(open, close + 1);
      at = close + 1;
    } else {
      // An unpaired backtick is plain text, and the search goes on right after it.
      at = open + 1;
    }
  }
}

}  // namespace

// The lead byte alone gives the length; only four-byte characters, which need a surrogate pair,
// count two units.
std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text is counted byte by byte, which also keeps the
    // index within the text.
    if (i + len > text.size()) len = 1;
    units += len == 4 ? 2 : 1;
    i += len;
  }
  return units;
}

WikiLink parse_wiki_link(std::string_view inner) {
  WikiLink link;
  link.inner = std::string(inner);
  const auto bar = inner.find('|');
  link.target = bar == std::string_view::npos ? inner.size() : bar;
  const std::string_view target = inner.substr(0, link.target);
  std::size_t at = 0;
  while (at < target.size() && ascii_letter(target[at])) ++at;
  std::size_t colon = at;
  while (colon < target.size() && (target[colon] == ' ' || target[colon] == '\t')) ++colon;
  // For "Login : Bank" the letters end at 5, the colon is at 6 and the title starts at 8, so word
  // becomes 8. For "foo: bar" the lookup fails, word stays 0 and the whole target is the title.
  if (at > 0 && colon < target.size() && target[colon] == ':') {
    if (auto kind = kind_of_word(target.substr(0, at))) {
      std::size_t title = colon + 1;
      while (title < target.size() && (target[title] == ' ' || target[title] == '\t')) ++title;
      link.kind = std::move(kind);
      link.word = title;
    }
  }
  link.title = util::trim(target.substr(link.word));
  return link;
}

std::vector<Range> code_ranges(std::string_view text) {
  std::vector<Range> fences;
  std::vector<Range> ranges;
  // Start of the text not yet searched for inline spans; it moves past each fence, so backticks
  // inside one are not paired.
  std::size_t prose = 0;
  for (std::size_t line = 0; line < text.size();) {
    const std::size_t end = line_end(text, line);
    const FenceMark open = fence_mark(text, line);
    // A backtick fence's info text holds no backtick.
    if (open.mark == 0 ||
        (open.mark == '`' && text.substr(open.after, end - open.after).find('`') != std::string_view::npos)) {
      line = end + 1;
      continue;
    }
    // Stays at the end of the text when no closing line is found.
    std::size_t close_end = text.size();
    for (std::size_t next = end + 1; next < text.size();) {
      const std::size_t next_end = line_end(text, next);
      const FenceMark close = fence_mark(text, next);
      if (close.mark == open.mark && close.run >= open.run &&
          text.substr(close.after, next_end - close.after).find_first_not_of(" \t") ==
              std::string_view::npos) {
        close_end = next_end;
        break;
      }
      next = next_end + 1;
    }
    inline_spans(text, prose, line, ranges);
    fences.emplace_back(line, close_end);
    prose = close_end;
    line = close_end + 1;
  }
  if (prose < text.size()) inline_spans(text, prose, text.size(), ranges);
  ranges.insert(ranges.end(), fences.begin(), fences.end());
  // Fences were appended after all inline spans, and find_wiki_links needs the ranges in text
  // order to walk the gaps.
  std::sort(ranges.begin(), ranges.end());
  return ranges;
}

std::vector<WikiLink> find_wiki_links(std::string_view text) {
  std::vector<WikiLink> found;
  if (text.find("[[") == std::string_view::npos) return found;
  std::size_t from = 0;
  // Reads one stretch of prose; a link must close before `to`, so none reaches into or across
  // code.
  auto scan = [&](std::size_t begin, std::size_t to) {
    std::size_t at = begin;
    while (at + 1 < to) {
      const auto open = text.find("[[", at);
      if (open == std::string_view::npos || open + 1 >= to) return;
      std::size_t run = open + 2;
      while (run < to && text[run] != ']' && text[run] != '\r' && text[run] != '\n') ++run;
      const std::string_view inner = text.substr(open + 2, run - open - 2);
      const std::size_t units = utf16_length(inner);
      // The inner text stops at the first "]", so it can hold "[" but no "]": "[[[x]]" gives "[x".
      if (run + 1 < to && text[run] == ']' && text[run + 1] == ']' && units >= 1 && units <= kWikiInnerMax) {
        WikiLink link = parse_wiki_link(inner);
        // parse_wiki_link knows only the inner text. Its word and target count from there, so the
        // title part begins at start + 2 + word in the full text.
        link.start = open;
        link.end = run + 2;
        if (!link.title.empty()) found.push_back(std::move(link));
        at = run + 2;
      } else {
        // Moves a single byte, so brackets that open inside a failed candidate are still tried:
        // "[[a] [[b]]" yields "b".
        at = open + 1;
      }
    }
  };
  for (const auto& [code_from, code_to] : code_ranges(text)) {
    if (code_from > from) scan(from, code_from);
    from = std::max(from, code_to);
  }
  // Covers the prose after the last code range, or the whole text when it holds no code.
  if (from < text.size()) scan(from, text.size());
  return found;
}

bool title_fits_links(std::string_view title) {
  if (util::trim(title).empty()) return false;
  return title.find_first_of("[]|`\r\n") == std::string_view::npos;
}

}  // namespace vesk::store
