#pragma once
// Web addresses with the scheme http or https, parsed as browsers parse them (host names
// lower-cased and turned into their ASCII form, IP literals normalised, default ports dropped,
// dot segments removed, relative references resolved against a base). Other schemes are refused.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::desktop {

struct HttpUrl {
  std::string scheme;  // "http" or "https"
  std::string username, password;
  std::string host;                   // a domain, a dotted IPv4 address or "[...]" IPv6
  std::optional<std::uint16_t> port;  // none for the scheme's default
  std::vector<std::string> path;
  std::optional<std::string> query, fragment;

  std::string href() const;
};

// None for a text that is no http(s) address (or, given a base, no reference from it).
std::optional<HttpUrl> parse_http_url(std::string_view input, const HttpUrl* base = nullptr);

// The host as an IPv4 address in network order, when it is one.
std::optional<std::uint32_t> parse_ipv4_host(std::string_view host);
// The bytes of an IPv6 address written without brackets.
std::optional<std::array<std::uint8_t, 16>> parse_ipv6_text(std::string_view text);

}  // namespace vesk::desktop
