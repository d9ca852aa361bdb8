#pragma once
// Which site addresses an icon fetch may reach: the host check every requested address passes,
// and the public-address rule every resolved and connected address passes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::desktop {

// An IPv4 (4 bytes used) or IPv6 address.
struct IpAddress {
  bool v6 = false;
  std::array<std::uint8_t, 16> bytes{};
  std::string text() const;
};
std::optional<IpAddress> parse_ip(std::string_view text);

// True only for a public unicast address (IPv4-mapped and -compatible IPv6 judged as IPv4).
bool is_public_ip(const IpAddress& address);

// The lower-cased host of an address the user typed ("https://" assumed without "://"), or none
// when it is no dotted DNS name reached over http(s) on the default port without credentials.
std::optional<std::string> favicon_host(std::string_view address);

// Decides which resolved addresses a fetch may connect to. Production code uses only
// `kPublicOnly`; tests build their own.
struct AddressPolicy {
  bool (*allows)(const IpAddress&);
};
inline constexpr AddressPolicy kPublicOnly{&is_public_ip};

}  // namespace vesk::desktop
