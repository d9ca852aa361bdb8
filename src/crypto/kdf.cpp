/*
 * Turns a password and salt into a 32-byte key with Argon2id, and converts the cost parameters to
 * and from JSON. derive_key checks its input itself before filling the library's context, so these
 * refusals have fixed wording and order; later library errors get the same prefix. The JSON
 * readers check shape and number type only: a cost that parses may still be refused by derive_key,
 * and the upper bounds in kdf_affordable are applied by neither.
 */
#include "crypto/kdf.hpp"

#include <argon2.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <thread>

#include "util/json.hpp"

namespace vesk::crypto {
namespace {

// The library's own texts start with a capital letter; ours continue a sentence.
std::string library_cause(int rc) {
  std::string cause = argon2_error_message(rc);
  // The cast to unsigned char matters: tolower is undefined for a negative char.
  if (!cause.empty()) cause[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(cause[0])));
  return cause;
}

}  // namespace

Result<util::SecureBytes> derive_key(Bytes password, Bytes salt, const KdfParams& k) {
  auto refuse = [](std::string_view cause) {
    return fail_message("Key setup failed: " + std::string(cause));
  };
  // Argon2 needs 8 KiB per lane, so 2 lanes need m of at least 16. The product is taken in 64 bits
  // because 8 * 2^29 would wrap to 0 in 32. With p = 0 the product is 0, and the case falls
  // through to the thread check below.
  if (k.m < 8 || std::uint64_t{k.m} < std::uint64_t{8} * k.p) return refuse("memory cost is too small");
  if (k.t == 0) return refuse("time cost is too small");
  if (k.p == 0) return refuse("not enough threads");
  if (k.p >= (1u << 24)) return refuse("too many threads");
  if (salt.size() < 8) return refuse("salt is too short");
  // Both lengths are narrowed to 32 bits for the context; without these two checks a longer input
  // would be silently truncated.
  if (salt.size() > 0xFFFFFFFFull) return refuse("salt is too long");
  if (password.size() > 0xFFFFFFFFull) return refuse("password is too long");
  util::SecureBytes key(32);
  argon2_context ctx{};
  ctx.out = key.data();
  ctx.outlen = static_cast<std::uint32_t>(key.size());
  ctx.pwd = const_cast<std::uint8_t*>(password.data());
  ctx.pwdlen = static_cast<std::uint32_t>(password.size());
  ctx.salt = const_cast<std::uint8_t*>(salt.data());
  ctx.saltlen = static_cast<std::uint32_t>(salt.size());
  ctx.t_cost = k.t;
  ctx.m_cost = k.m;
  ctx.lanes = k.p;
  // The result depends on the lanes only; a crafted header must not start millions of threads.
  ctx.threads = std::min<std::uint32_t>(k.p, std::max(1u, std::thread::hardware_concurrency()));
  ctx.version = ARGON2_VERSION_13;
  ctx.flags = ARGON2_DEFAULT_FLAGS;  // the library must not clear the caller's password
  const int rc = argon2_ctx(&ctx, Argon2_id);
  if (rc != ARGON2_OK) {
    key.clear();
    return refuse(library_cause(rc));
  }
  return key;
}

std::string kdf_params_to_json(const KdfParams& k) {
  return fmt::format("{{\"m\":{},\"t\":{},\"p\":{}}}", k.m, k.t, k.p);
}

std::expected<KdfParams, std::string> read_kdf_params(const nlohmann::json& value) {
  KdfParams k;
  if (value.is_array()) {
    // The array is positional, m then t then p, so both a shorter and a longer one are refused.
    if (value.size() != 3)
      return std::unexpected(
          fmt::format("invalid length {}, expected struct KdfParams with 3 elements", value.size()));
    std::uint32_t* out[3] = {&k.m, &k.t, &k.p};
    for (std::size_t i = 0; i < 3; ++i) {
      auto v = util::read_u32(value[i]);
      if (!v) return std::unexpected(v.error());
      *out[i] = *v;
    }
    return k;
  }
  if (!value.is_object()) return std::unexpected(util::invalid_type(value, "struct KdfParams"));
  // Fields are looked up in this order, so with several missing the error names the first of m, t,
  // p. The first letter of the key then picks the member to fill.
  for (const char* key : {"m", "t", "p"}) {
    auto it = value.find(key);
    if (it == value.end()) return std::unexpected(fmt::format("missing field `{}`", key));
    auto v = util::read_u32(*it);
    if (!v) return std::unexpected(v.error());
    (key[0] == 'm' ? k.m : key[0] == 't' ? k.t : k.p) = *v;
  }
  return k;
}

std::expected<KdfParams, std::string> read_kdf_params_text(std::string_view text) {
  // Duplicates have to be refused during parsing, as the parsed object holds just one value per
  // key.
  auto parsed = util::parse_json(text, /*refuse_duplicate_keys=*/true);
  if (!parsed) return std::unexpected(parsed.error());
  return read_kdf_params(*parsed);
}

}  // namespace vesk::crypto
