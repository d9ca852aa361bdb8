// Another password manager's export as it reaches Vesk: its bytes decoded to text, and a list of
// entries (JSON, as the page sends them) read into lockbox entries.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>

#include "lockbox/import.hpp"
#include "lockbox/import_read.hpp"
#include "util/json.hpp"
#include "util/unicode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vesk;
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string text = lockbox::decode_export_text(bytes);
  if (util::to_valid_utf8(text) != text) __builtin_trap();  // the page gets valid UTF-8 only
  (void)lockbox::utf16_units(bytes, false);
  (void)lockbox::utf16_units(bytes, true);
  if (auto parsed = util::parse_json(text, /*refuse_duplicate_keys=*/true)) {
    auto entries = lockbox::take_import_entries(*parsed);
    (void)entries;
  }
  return 0;
}
