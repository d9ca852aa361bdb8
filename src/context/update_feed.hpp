#pragma once
// Where the update feed lives and which minisign key signs it. Both are build settings
// (VESK_UPDATE_HOST, VESK_UPDATE_PUBKEY); a build without a host has no endpoint.

#include <string>
#include <vector>

namespace vesk::context {

struct UpdateFeed {
  std::vector<std::string> endpoints;  // "https://{host}/vesk/latest.json"
  std::string public_key;              // standard Base64 of the two-line public-key file
};

UpdateFeed update_feed();

}  // namespace vesk::context
