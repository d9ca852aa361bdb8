#pragma once
// Reading one Codex transcript in one pass: its summary, its last entries and its search text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>


#include "core/error.hpp"
#include "core/session_records.hpp"

namespace simdjson::dom {
class element;
}

namespace vesk::agents {

struct CodexParse {
  std::optional<core::SessionSummary> summary;  // nothing = "skipped"
  std::vector<core::TranscriptEntry> entries;   // the last `limit`, oldest first
  std::uint64_t total = 0;
  std::string search_text;  // user and assistant texts, each after a line feed, at most 32,768 bytes
};

// Reads at most the first 128 MiB; lines above 4 MiB are skipped. Fails with the Io kind when the
// metadata cannot be read, the file cannot be opened or a read fails. Touches no shared state.
[[nodiscard]] Result<CodexParse> parse_codex_session(const std::string& path, bool archived, std::size_t limit);

// The summary alone (nothing = "skipped"), as `parse_codex_session` with no entries gives it, with
// no search text gathered; the same failures.
[[nodiscard]] Result<std::optional<core::SessionSummary>> read_codex_summary(const std::string& path, bool archived);

// A message text without injected context: trimmed, cut to 8000 characters; nothing when empty or
// when it begins with one of the context prefixes.
std::optional<std::string> codex_message_text(std::string_view text);
// The texts of an array's text parts ("text", "input_text", "output_text"), in order.
std::vector<std::string> codex_message_parts(simdjson::dom::element parts);

}  // namespace vesk::agents
