/*
 * Builds the update feed's settings from two build-time macros, each of which falls back to an
 * empty string when the build doesn't define it.
 */
#include "context/update_feed.hpp"

#ifndef VESK_UPDATE_HOST
#define VESK_UPDATE_HOST ""
#endif
#ifndef VESK_UPDATE_PUBKEY
#define VESK_UPDATE_PUBKEY ""
#endif

namespace vesk::context {

UpdateFeed update_feed() {
  UpdateFeed feed;
  const std::string host = VESK_UPDATE_HOST;
  if (!host.empty()) feed.endpoints.push_back("https://" + host + "/vesk/latest.json");
  feed.public_key = VESK_UPDATE_PUBKEY;
  return feed;
}

}  // namespace vesk::context
