#pragma once
// The text rules of search: query terms, the FTS5 match text, word marking and the snippet of an
// item that is sealed at rest.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::store {

// ASCII letters and digits, and non-ASCII characters that are alphabetic or numeric.
bool is_search_alnum(char32_t c);

// The maximal alphanumeric runs of the query, fully lower-cased, in order, repeats kept.
std::vector<std::string> query_terms(std::string_view query);

// Each term as a prefix phrase ("term"*) joined by spaces; none when there is no term.
std::optional<std::string> fts_match_query(std::string_view query);

// Appends `word` to `out`, marked when its lower-cased form starts with a term; empties `word`.
void mark_term_word(const std::vector<std::string>& terms, std::string& word, std::string& out);

// About 140 bytes around the first match in the body (or the title), words marked.
std::string sealed_item_snippet(const std::string& title, const std::string& body, const std::vector<std::string>& terms);

}  // namespace vesk::store
