/*
 * Turns a typed query into terms and shows where they matched. is_search_alnum decides what
 * belongs to a word both when the query is split and when a snippet is marked, so the two agree on
 * word borders. The terms feed either the FTS5 match text or the snippet code, which compares them
 * with lower-cased text and therefore needs them lower-cased.
 */
#include "store/search_text.hpp"

#include <unicode/uchar.h>

#include <algorithm>

#include "util/line_reader.hpp"
#include "util/unicode.hpp"

namespace vesk::store {

bool is_search_alnum(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  const auto u = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(u);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::vector<std::string> query_terms(std::string_view query) {
  std::vector<std::string> terms;
  std::string run;
  for (std::size_t pos = 0; pos < query.size();) {
    const std::size_t start = pos;
    const char32_t c = util::next_code_point(query, pos);
    if (is_search_alnum(c)) {
      run.append(query.substr(start, pos - start));
    } else if (!run.empty()) {
      terms.push_back(util::to_lower_full(run));
      run.clear();
    }
  }
  if (!run.empty()) terms.push_back(util::to_lower_full(run));
  return terms;
}

// Terms hold only alphanumerics, so no quote inside them needs escaping, and the quotes make FTS5
// read a word such as OR as text, not as an operator.
std::optional<std::string> fts_match_query(std::string_view query) {
  const auto terms = query_terms(query);
  if (terms.empty()) return std::nullopt;
  std::string match;
  for (const auto& term : terms) {
    if (!match.empty()) match += ' ';
    match += '"' + term + "\"*";
  }
  return match;
}

void mark_term_word(const std::vector<std::string>& terms, std::string& word, std::string& out) {
  if (word.empty()) return;
  const std::string lower = util::to_lower_full(word);
  const bool hit = std::any_of(terms.begin(), terms.end(), [&](const std::string& t) { return lower.starts_with(t); });
  if (hit) out += "<mark>" + word + "</mark>";
  else out += word;
  word.clear();
}

// Works in two passes: find the earliest match to place the window, then walk the window by code
// point, collecting words and marking them.
std::string sealed_item_snippet(const std::string& title, const std::string& body, const std::vector<std::string>& terms) {
  const std::string lower_body = util::to_lower_full(body);
  const bool in_body =
      std::any_of(terms.begin(), terms.end(), [&](const std::string& t) { return lower_body.find(t) != std::string::npos; });
  const std::string& source = in_body ? body : title;
  const std::string lower = in_body ? lower_body : util::to_lower_full(title);
  std::size_t p = std::string::npos;
  // npos is the largest size_t, so a term that is not found never wins the minimum.
  for (const auto& term : terms) p = std::min(p, lower.find(term));
  if (p == std::string::npos) p = 0;

  const std::size_t n = source.size();
  // Keeps 50 bytes before the match and 90 from its start on: p = 200 in a long text gives 150 to
  // 290. Up to p = 50 the window starts at 0 and gets no leading ellipsis.
  std::size_t start = p < 51 ? 0 : std::min(p - 50, n);
  start = util::utf8_floor(source, start);
  const std::size_t end = util::utf8_floor(source, std::min(p + 90, n));
  const std::string window = util::newlines_to_spaces(std::string_view(source).substr(start, end > start ? end - start : 0));

  std::string out = start > 0 ? "…" : "";
  std::string word;
  for (std::size_t pos = 0; pos < window.size();) {
    const std::size_t at = pos;
    const char32_t c = util::next_code_point(window, pos);
    if (is_search_alnum(c)) {
      word.append(window, at, pos - at);
    } else {
      mark_term_word(terms, word, out);
      out.append(window, at, pos - at);
    }
  }
  // A window that ends inside a word leaves that word pending, and it would be lost without this
  // call.
  mark_term_word(terms, word, out);
  if (end < n) out += "…";
  return out;
}

}  // namespace vesk::store
