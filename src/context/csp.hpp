#pragma once
// The content security policy of every HTML response.

#include <string>
#include <string_view>
#include <vector>

namespace vesk::context {

// 'sha256-' and the standard Base64 of the SHA-256 of `bytes`, in single quotes (53 characters).
std::string sha256_source(std::string_view bytes);

// The policy with one hash source per embedded script added to script-src. The page's IPC is a
// script-message bridge, so connect-src allows only our own scheme.
std::string content_security_policy(const std::vector<std::string>& script_hash_sources);

// The policy for the embedded assets of this build.
const std::string& embedded_policy();

}  // namespace vesk::context
