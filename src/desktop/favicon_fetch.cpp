/*
 * Fetches one https address, following redirects itself so that each hop passes the same checks as
 * the first. A hop goes through scheme, host, resolution and address policy before its request is
 * sent; the answer then ends the loop or supplies the next address.
 */
#include "desktop/favicon_fetch.hpp"

namespace vesk::desktop {
namespace {

// Counts requests, not redirects: four requests allow three redirects, and a fourth redirect gives
// none.
constexpr int kMaxRequests = 4;
constexpr const char* kUserAgent = "Vesk favicon cache";

bool printable_location(const std::string& value) {
  for (unsigned char c : value)
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
  return true;
}

}  // namespace

// The statics are built once, on the first call, and stay alive because the context holds only
// references to them.
const FetchContext& production_fetch_context() {
  static const auto resolver = system_resolver();
  static const auto transport = curl_transport(kPublicOnly);
  static const FetchContext context{kPublicOnly, *resolver, *transport};
  return context;
}

std::optional<FetchResult> fetch_capped(const HttpUrl& start, const FetchContext& context) {
  HttpUrl current = start;
  for (int requests = 0;;) {
    if (current.scheme != "https") return std::nullopt;
    const std::string href = current.href();
    auto host = favicon_host(href);
    if (!host) return std::nullopt;
    auto endpoints = context.resolver.resolve(*host);
    if (!endpoints || endpoints->empty()) return std::nullopt;
    ++requests;
    for (const auto& e : *endpoints)
      if (!context.policy.allows(e.address)) return std::nullopt;

    HttpsRequest request{href, *host, *endpoints, kUserAgent};
    auto response = context.transport.get(request, [](const ResponseHead& head) -> std::size_t {
      if (head.status < 200 || head.status > 299) return 0;
      if (head.content_length && *head.content_length > kMaxIconBytes) return 0;
      // Asking for one byte beyond the cap lets the later size check tell a body of exactly
      // 262,144 bytes from a longer one.
      return kMaxIconBytes + 1;
    });
    if (!response) return std::nullopt;
    const int status = response->head.status;
    if (status >= 300 && status <= 399) {
      const auto& location = response->head.location;
      if (!location || !printable_location(*location)) return std::nullopt;
      auto next = parse_http_url(*location, &current);
      if (!next) return std::nullopt;
      current = std::move(*next);
      if (requests >= kMaxRequests) return std::nullopt;
      continue;
    }
    if (status < 200 || status > 299) return std::nullopt;
    // Needed beside the body check: such a body was never read, so it could pass for an empty
    // success.
    if (response->head.content_length && *response->head.content_length > kMaxIconBytes) return std::nullopt;
    if (response->body.size() > kMaxIconBytes) return std::nullopt;
    return FetchResult{std::move(current), std::move(response->body)};
  }
}

}  // namespace vesk::desktop
