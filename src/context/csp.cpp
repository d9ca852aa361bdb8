/*
 * Hashes script bytes into CSP source expressions and assembles the policy text around them. The
 * policy for the embedded scripts is put together on first use and then handed out by reference.
 */
#include "context/csp.hpp"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include "context/assets.hpp"

namespace vesk::context {

std::string sha256_source(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  // Base64 writes 4 characters for every 3 bytes begun, so the 32 digest bytes take 4 * ((32 + 2)
  // / 3) = 44, plus one for the NUL that EVP_EncodeBlock appends and n leaves out.
  unsigned char b64[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  const int n = EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<const char*>(b64), static_cast<std::size_t>(n)) + "'";
}

std::string content_security_policy(const std::vector<std::string>& script_hash_sources) {
  std::string policy =
      "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
      "script-src 'self'";
  for (const auto& hash : script_hash_sources) policy += " " + hash;
  // No form goes anywhere and no base element moves relative addresses.
  policy += "; connect-src 'self'; form-action 'none'; base-uri 'none'";
  return policy;
}

const std::string& embedded_policy() {
  static const std::string policy = content_security_policy(script_hash_sources());
  return policy;
}

}  // namespace vesk::context
