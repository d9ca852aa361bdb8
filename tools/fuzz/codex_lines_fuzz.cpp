// A Codex transcript as it lies in the user's folder, read in its one pass: summary, last entries
// and search text.

#include <cstddef>
#include <cstdint>

#include "agents/codex_parser.hpp"
#include "session_file.hpp"
#include "util/unicode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vesk::agents;
  const std::string& path = vesk::fuzz::session_file(data, size);
  for (const bool archived : {false, true}) {
    auto parsed = parse_codex_session(path, archived, 20);
    if (!parsed) continue;
    if (parsed->entries.size() > 20 || parsed->search_text.size() > 32768) __builtin_trap();
    if (vesk::util::to_valid_utf8(parsed->search_text) != parsed->search_text) __builtin_trap();
  }
  return 0;
}
