/*
 * Turns source text into a copy of the same length with comments and literals blanked, then finds
 * the vesk namespace blocks in such a copy by matching braces. The order matters: a brace or
 * namespace line inside a literal would otherwise pass for code. Offsets and line breaks survive,
 * so line numbers found in the copy hold for the source.
 */
#include "testing/source_text.hpp"

#include <algorithm>
#include <cctype>
#include <regex>

namespace vesk::testing {
namespace {

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

void blank(std::string& out, std::size_t from, std::size_t to) {
  for (std::size_t k = from; k < to && k < out.size(); ++k)
    if (out[k] != '\n') out[k] = ' ';
}

}  // namespace

std::string code_only(std::string_view text) {
  std::string out(text);
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      const std::size_t end = text.find('\n', i);
      const std::size_t stop = end == std::string_view::npos ? n : end;
      blank(out, i, stop);
      i = stop;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const std::size_t end = text.find("*/", i + 2);
      const std::size_t stop = end == std::string_view::npos ? n : end + 2;
      blank(out, i, stop);
      i = stop;
    } else if (c == 'R' && i + 1 < n && text[i + 1] == '"' && (i == 0 || !word_char(text[i - 1]) ||
                                                               text[i - 1] == '8' || text[i - 1] == 'u' ||
                                                               text[i - 1] == 'U' || text[i - 1] == 'L')) {
      // An R after another word character ends a longer name, unless that character can belong to
      // a prefix, as in u8R or LR.
      const std::size_t open = text.find('(', i + 2);
      if (open == std::string_view::npos) break;
      // For R"x(})x" the delimiter is x, so only )x" ends the literal and a plain )" inside it
      // would not.
      const std::string close = ")" + std::string(text.substr(i + 2, open - i - 2)) + "\"";
      const std::size_t end = text.find(close, open);
      const std::size_t stop = end == std::string_view::npos ? n : end + close.size();
      blank(out, i + 2, stop - 1);
      i = stop;
    } else if (c == '\'' && i > 0 && word_char(text[i - 1]) && i + 1 < n && word_char(text[i + 1]) &&
               std::isxdigit(static_cast<unsigned char>(text[i - 1])) != 0) {
      ++i;  // a digit separator
    } else if (c == '"' || c == '\'') {
      // A backslash skips the character after it, so an escaped quote does not end the literal.
      // One at the very end moves j past n, hence the min below.
      std::size_t j = i + 1;
      while (j < n && text[j] != c && text[j] != '\n') j += text[j] == '\\' ? 2 : 1;
      blank(out, i + 1, std::min(j, n));
      i = j + 1;
    } else {
      ++i;
    }
  }
  return out;
}

std::vector<NamespaceBlock> namespace_blocks(std::string_view code) {
  static const std::regex kOpen(R"(^namespace\s+(vesk(?:::\w+)*)\s*\{)", std::regex::multiline);
  static const std::regex kForward(
      R"(^\s*(?:template\s*<[^;{}]*>\s*)?(?:class|struct|enum(?:\s+class|\s+struct)?)\s+\w+(?:\s*:\s*[\w:]+)?\s*$)");
  std::vector<NamespaceBlock> out;
  const std::string text(code);
  std::size_t from = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kOpen); it != std::sregex_iterator(); ++it) {
    const std::size_t start = static_cast<std::size_t>(it->position(0));
    // An opening inside the block just read gets no entry of its own.
    if (start < from) continue;
    // Starts on the opening brace itself, so depth becomes 1 at once and returns to 0 at its
    // partner.
    std::size_t k = start + static_cast<std::size_t>(it->length(0)) - 1;
    const std::size_t body = k + 1;
    int depth = 0;
    for (; k < text.size(); ++k) {
      if (text[k] == '{') ++depth;
      if (text[k] == '}' && --depth == 0) break;
    }
    NamespaceBlock block{(*it)[1].str(), 1 + static_cast<int>(std::count(text.begin(), text.begin() + start, '\n')),
                         true};
    std::size_t stmt = body;
    // Splits the body at semicolons and at the closing brace. In "class Db; int a();" the piece
    // "int a()" clears the flag; an empty body leaves it true.
    for (std::size_t p = body; p <= k && p < text.size(); ++p) {
      if (text[p] != ';' && p != k) continue;
      const std::string piece = text.substr(stmt, p - stmt);
      if (piece.find_first_not_of(" \t\r\n") != std::string::npos && !std::regex_match(piece, kForward))
        block.forward_only = false;
      stmt = p + 1;
    }
    out.push_back(std::move(block));
    from = k;
  }
  return out;
}

}  // namespace vesk::testing
