#pragma once
// The capped fetch of a site icon or home page: https on port 443 only, every hop's host checked
// and resolved to addresses the policy allows, redirects followed by hand (at most 4 requests),
// bodies of at most 262,144 bytes.

#include <optional>
#include <string>

#include "desktop/address_policy.hpp"
#include "desktop/https_transport.hpp"
#include "desktop/url.hpp"

namespace vesk::desktop {

inline constexpr std::size_t kMaxIconBytes = 262'144;

// What a fetch may use. Production code uses `production_fetch_context()` only.
struct FetchContext {
  AddressPolicy policy;
  Resolver& resolver;
  HttpsTransport& transport;
};

// The system resolver, libcurl with the system trust store, and `kPublicOnly`.
const FetchContext& production_fetch_context();

struct FetchResult {
  HttpUrl final_url;
  std::string body;
};

// None for any refusal, failure, non-2xx end or oversized body.
std::optional<FetchResult> fetch_capped(const HttpUrl& url, const FetchContext& context);

}  // namespace vesk::desktop
