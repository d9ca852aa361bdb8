// The update feed's answer as it arrives from the network: the manifest, the version order over
// what it names, and the signature text it carries checked against a fixed key.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/minisign.hpp"
#include "desktop/update_manifest.hpp"

namespace {

int sign_of(int v) { return (v > 0) - (v < 0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vesk::desktop;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // A key line of the right shape: "Ed", a key id, 32 key bytes.
  static const auto key = read_minisign_key("RWQBAgMEBQYHCAkKCwwNDg8QERITFBUWFxgZGhscHR4fICEiIyQlJico");
  if (!key) __builtin_trap();
  if (auto offer = read_update_manifest(text, "linux-x86_64")) {
    // The order is a total order: antisymmetric, and every version equals itself.
    for (const std::string_view other : {"0.5.0", "1.0.0-rc.9", "v2", "x"}) {
      if (sign_of(compare_versions(offer->version, other)) != -sign_of(compare_versions(other, offer->version)))
        __builtin_trap();
    }
    if (compare_versions(offer->version, offer->version) != 0) __builtin_trap();
    (void)minisign_trusted_comment(*key, offer->signature);
    (void)verify_minisign(*key, offer->signature, offer->url);
  }
  // Two versions a line apart, for the order alone.
  if (const auto newline = text.find('\n'); newline != std::string_view::npos) {
    const std::string_view a = text.substr(0, newline), b = text.substr(newline + 1);
    if (sign_of(compare_versions(a, b)) != -sign_of(compare_versions(b, a))) __builtin_trap();
  }
  (void)read_minisign_key(text);
  (void)minisign_trusted_comment(*key, text);
  return 0;
}
