#pragma once
// The updater's downloads over our HTTPS client: https addresses only, the host resolved and
// every address checked against the policy, no redirects, the body capped and counted as it comes.

#include "desktop/address_policy.hpp"
#include "desktop/updater.hpp"

namespace vesk::desktop {

class HttpsTransport;
class Resolver;

// An UpdateFetch over `transport`; it fails with "The update address isn't an https address.",
// "Couldn't reach the update server.", "The update server answered {status}." or the cap's
// sentence. Both references must outlive the fetch.
UpdateFetch https_update_fetch(HttpsTransport& transport, Resolver& resolver, const AddressPolicy& policy);

}  // namespace vesk::desktop
