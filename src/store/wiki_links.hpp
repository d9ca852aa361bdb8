#pragma once
// Wiki links, "[[Title]]", as the page writes and reads them: found outside code, their target
// split into an optional kind word and a title. The store reads them to carry links over a rename.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::store {

// At most this many UTF-16 code units between the brackets (the page counts in them).
inline constexpr std::size_t kWikiInnerMax = 160;

struct WikiLink {
  std::size_t start = 0;            // byte offset of "[["
  std::size_t end = 0;              // byte offset after "]]"
  std::string inner;                // the text between the brackets, as written
  std::string title;                // the target's title, trimmed
  std::optional<std::string> kind;  // the item kind its kind word names
  std::size_t word = 0;             // bytes of the kind word with its blanks and ":" (0 without a kind)
  std::size_t target = 0;           // bytes of the inner text before the first "|"
};

// The target of a link's inner text: kind word, blanks, ":", blanks and the title, or the whole
// target as the title when the word names no kind. `start`/`end` are left 0.
WikiLink parse_wiki_link(std::string_view inner);

// Byte ranges [from, to) of code: fenced blocks, which open only at the start of a line (up to
// three spaces, then three or more backticks or tildes) and close at a line of as many of the same
// mark or more (or run to the end), as the Markdown renderer reads them; then inline spans, a
// backtick, no backtick or line feed, a backtick. Sorted by start.
std::vector<std::pair<std::size_t, std::size_t>> code_ranges(std::string_view text);

// Every link outside code in text order; a link whose title is blank is left out.
std::vector<WikiLink> find_wiki_links(std::string_view text);

// True when a link can name an item by this title: not blank, and no "[", "]", "|", backtick,
// carriage return or line feed (a backtick would pair with another on the line into code).
bool title_fits_links(std::string_view title);

// Number of UTF-16 code units of a UTF-8 text (invalid bytes count one each).
std::size_t utf16_length(std::string_view text);

}  // namespace vesk::store
