/*
 * Builds the updater's fetch function from a transport, a resolver and an address policy. A call
 * parses the address, resolves the host, keeps the endpoints the policy allows and makes one GET,
 * whose body allowance is decided when the response head is there. Failures come back as short
 * sentences for the user.
 */
#include "desktop/update_fetch.hpp"

#include "desktop/https_transport.hpp"
#include "desktop/url.hpp"

namespace vesk::desktop {
namespace {

// The manifest is small; a package may take minutes on a slow line.
constexpr long kManifestTimeoutMs = 30'000;
constexpr long kPackageTimeoutMs = 15 * 60'000;
constexpr std::size_t kSmallBody = 1u << 20;

}  // namespace

UpdateFetch https_update_fetch(HttpsTransport& transport, Resolver& resolver, const AddressPolicy& policy) {
  // The transport and the resolver are held by reference, the policy as a copy.
  return [&transport, &resolver, policy](const std::string& address, std::size_t cap, const std::string& too_large,
                                         const DownloadEvents& events) -> Result<std::string> {
    const auto url = parse_http_url(address);
    if (!url || url->scheme != "https" || url->port || !url->username.empty() || !url->password.empty())
      return fail_message("The update address isn't an https address.");
    const auto unreachable = [] { return fail_message("Couldn't reach the update server."); };
    auto resolved = resolver.resolve(url->host);
    if (!resolved) return unreachable();
    HttpsRequest request;
    request.url = url->href();
    request.host = url->host;
    for (const auto& endpoint : *resolved)
      if (policy.allows(endpoint.address)) request.pinned.push_back(endpoint);
    if (request.pinned.empty()) return unreachable();
    request.user_agent = std::string("Vesk/") + VESK_VERSION;
    // The cap tells the kind of download: the default 64 KiB for a manifest gets 30 seconds, the
    // 256 MiB for a package 15 minutes.
    request.timeout_ms = cap > kSmallBody ? kPackageTimeoutMs : kManifestTimeoutMs;
    if (events.progress) request.on_body_chunk = events.progress;

    bool over = false;
    const BodyAllowance allowance = [&](const ResponseHead& head) -> std::size_t {
      // An error answer gets no body and sends no `started`.
      if (head.status != 200) return 0;
      if (events.started) events.started(head.content_length);
      if (head.content_length && *head.content_length > cap) {
        over = true;
        return 0;
      }
      return cap + 1;  // one byte more tells a body over the cap
    };
    auto response = transport.get(request, allowance);
    // Tested before the response, so an announced length over the cap is reported as too large
    // however the transport reports the stop.
    if (over) return fail_message(too_large);
    if (!response) return unreachable();
    if (response->head.status != 200)
      return fail_message("The update server answered " + std::to_string(response->head.status) + ".");
    if (response->body.size() > cap) return fail_message(too_large);
    return std::move(response->body);
  };
}

}  // namespace vesk::desktop
