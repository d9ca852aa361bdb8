/*
 * Judges an address at two points: favicon_host looks at the text before any lookup, and
 * is_public_ip looks at the bytes of an actual address. Both are needed because a well-formed
 * public name can still resolve to a private address. parse_ip also serves favicon_host, which
 * uses it to refuse hosts written as IP literals. No state is kept and no network is used.
 */
#include "desktop/address_policy.hpp"

#include <arpa/inet.h>

#include "desktop/url.hpp"

namespace vesk::desktop {
namespace {

bool public_v4(const std::uint8_t* p) {
  const unsigned a = p[0], b = p[1], c = p[2];
  if (a == 0 || a == 10 || a == 127 || a >= 224) return false;
  if (a == 100 && b >= 64 && b <= 127) return false;
  if (a == 169 && b == 254) return false;
  if (a == 172 && b >= 16 && b <= 31) return false;
  if (a == 192 && b == 0 && (c == 0 || c == 2)) return false;
  if (a == 192 && b == 168) return false;
  if (a == 198 && (b == 18 || b == 19)) return false;
  if (a == 198 && b == 51 && c == 100) return false;
  if (a == 203 && b == 0 && c == 113) return false;
  return true;
}

// Refusing an empty label is what rejects leading, doubled and trailing dots.
bool label_ok(std::string_view label) {
  if (label.empty()) return false;
  for (char ch : label) {
    const bool ok =
        (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::string IpAddress::text() const {
  char buf[INET6_ADDRSTRLEN] = {};
  ::inet_ntop(v6 ? AF_INET6 : AF_INET, bytes.data(), buf, sizeof buf);
  return buf;
}

std::optional<IpAddress> parse_ip(std::string_view text) {
  const std::string s(text);
  IpAddress out;
  if (::inet_pton(AF_INET, s.c_str(), out.bytes.data()) == 1) return out;
  out.v6 = true;
  if (::inet_pton(AF_INET6, s.c_str(), out.bytes.data()) == 1) return out;
  return std::nullopt;
}

bool is_public_ip(const IpAddress& address) {
  const std::uint8_t* b = address.bytes.data();
  if (!address.v6) return public_v4(b);
  bool first80_zero = true;
  for (int i = 0; i < 10; ++i) first80_zero = first80_zero && b[i] == 0;
  const bool next_zero = b[10] == 0 && b[11] == 0;
  const bool next_ffff = b[10] == 0xff && b[11] == 0xff;
  if (first80_zero && (next_zero || next_ffff)) return public_v4(b + 12);
  // Only 2000::/3 goes on, which already shuts out fc00::, fe80:: and ff02:: without naming them.
  if (b[0] < 0x20 || b[0] > 0x3f) return false;
  // Third byte 0 or 1 means 2001::/23, so 2001:1ff:: is refused and 2001:200:: is not.
  if (b[0] == 0x20 && b[1] == 0x01 && (b[2] == 0 || b[2] == 1)) return false;
  if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x0d && b[3] == 0xb8) return false;
  return true;
}

std::optional<std::string> favicon_host(std::string_view address) {
  const std::string text = address.find("://") != std::string_view::npos ? std::string(address)
                                                                         : "https://" + std::string(address);
  auto url = parse_http_url(text);
  if (!url) return std::nullopt;
  if (!url->username.empty() || !url->password.empty()) return std::nullopt;
  if (url->port && *url->port != 443) return std::nullopt;
  const std::string& host = url->host;
  if (host.empty() || host.find('.') == std::string::npos) return std::nullopt;
  if (host.front() == '[' || parse_ip(host)) return std::nullopt;
  std::size_t start = 0;
  // Checks the text between dots; the last label has no dot after it. "example.com." ends in an
  // empty label and is refused.
  for (;;) {
    const std::size_t dot = host.find('.', start);
    if (!label_ok(
            std::string_view(host).substr(start, dot == std::string::npos ? std::string::npos : dot - start)))
      return std::nullopt;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  for (std::string_view suffix : {".local", ".localhost", ".internal", ".test", ".invalid"})
    if (host.ends_with(suffix)) return std::nullopt;
  return host;  // already lower-cased by the parser
}

}  // namespace vesk::desktop
