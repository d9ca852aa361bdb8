/*
 * Builds and takes apart the bytes of a backup file. Building turns a Header into JSON text, and
 * those exact bytes then serve twice: as the additional data of the seal and as the header stored
 * in the file, so a sealed payload is tied to the header it was written with. Reading goes the
 * other way: the frame check yields views into the caller's buffer, and the header view goes on to
 * the JSON reader. Framing failures carry the user's message, while header failures are plain
 * descriptions for the caller to replace.
 */
#include "backup/backup_file.hpp"

#include <sodium.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <set>

#include "crypto/seal.hpp"
#include "util/json.hpp"

namespace vesk::backup {
namespace {

// Separate characters without a terminating zero, so sizeof kMagic is exactly 7 and the length
// field starts at byte 7.
constexpr char kMagic[7] = {'V', 'E', 'S', 'K', 'B', 'K', '1'};
constexpr std::size_t kPrefix = kPrefixLength;
constexpr std::string_view kAadLabel = "vesk.backup";

std::string base64(ByteView bytes) {
  // The macro's length includes the terminating zero: 16 bytes need a buffer of 25 for 24
  // characters. The resize below drops the zero again.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return out;
}

// Only the six known keys must be unique; the strict parser's duplicate check would also refuse
// repeats of keys that readers ignore, so top-level keys are counted here.
struct TopLevelKeys : nlohmann::json_sax<nlohmann::json> {
  // Open objects and arrays together. Keys of the outermost object arrive at depth 1, so the inner
  // key of {"extra":{"app":1}} arrives at depth 2 and is no repeat of "app".
  int depth = 0;
  std::set<std::string> seen;
  bool duplicate = false;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { ++depth; return true; }
  bool end_object() override { --depth; return true; }
  bool start_array(std::size_t) override { ++depth; return true; }
  bool end_array() override { --depth; return true; }
  bool key(string_t& k) override {
    static const std::set<std::string> known = {"version", "createdMs", "app", "encrypted", "kdf", "salt"};
    if (depth == 1 && known.contains(k) && !seen.insert(k).second) duplicate = true;
    // Returning false stops the parse, and sax_parse then reports failure just as for bad syntax.
    // The flag is what tells the two apart.
    return !duplicate;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

}  // namespace

std::string serialize_header(const Header& h) {
  util::OrderedJson j;
  j["version"] = h.version;
  j["createdMs"] = h.created_ms;
  j["app"] = h.app;
  j["encrypted"] = h.encrypted;
  std::string text = util::dump_json(j);
  if (!h.kdf && !h.salt) return text;
  text.pop_back();  // the KdfParams writer fixes the member order m, t, p
  if (h.kdf) text += ",\"kdf\":" + crypto::kdf_params_to_json(*h.kdf);
  if (h.salt) text += ",\"salt\":" + util::json_quote(*h.salt);
  return text + "}";
}

std::expected<Header, std::string> deserialize_header(ByteView bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  TopLevelKeys keys;
  try {
    // Repeats must be caught while the text is read, since a parsed object keeps one value per
    // key. This pass also refuses text after the closing brace.
    if (!nlohmann::json::sax_parse(text, &keys) || keys.duplicate)
      return std::unexpected(keys.duplicate ? std::string("duplicate field") : std::string("not one JSON value"));
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
  auto parsed = util::parse_json(text);
  if (!parsed) return std::unexpected(parsed.error());
  const util::Json& v = *parsed;
  if (!v.is_object()) return std::unexpected(util::invalid_type(v, "struct Header"));

  Header h;
  // Gives a pointer into `parsed`, which dies with this function, so the values are copied into
  // the Header.
  auto need = [&](const char* key) -> std::expected<const util::Json*, std::string> {
    auto it = v.find(key);
    if (it == v.end()) return std::unexpected(std::string("missing field `") + key + "`");
    return &*it;
  };
  auto version = need("version");
  if (!version) return std::unexpected(version.error());
  // A negative or fractional number is not of the unsigned kind and fails here. The range is
  // checked on 64 bits before narrowing, or 4294967296 would turn into version 0.
  if (!(*version)->is_number_unsigned() || (*version)->get<std::uint64_t>() > 0xFFFFFFFFull)
    return std::unexpected(util::invalid_type(**version, "u32"));
  h.version = static_cast<std::uint32_t>((*version)->get<std::uint64_t>());

  auto created = need("createdMs");
  if (!created) return std::unexpected(created.error());
  // Whole numbers without a minus sign parse as unsigned, so they are compared with INT64_MAX
  // before the cast: 9223372036854775808 is refused, not wrapped to a negative time.
  if ((*created)->is_number_unsigned()) {
    if ((*created)->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
      return std::unexpected(util::invalid_type(**created, "i64"));
    h.created_ms = static_cast<std::int64_t>((*created)->get<std::uint64_t>());
  } else if ((*created)->is_number_integer()) {
    h.created_ms = (*created)->get<std::int64_t>();
  } else {
    return std::unexpected(util::invalid_type(**created, "i64"));
  }

  auto app = need("app");
  if (!app) return std::unexpected(app.error());
  if (!(*app)->is_string()) return std::unexpected(util::invalid_type(**app, "a string"));
  h.app = (*app)->get<std::string>();

  auto encrypted = need("encrypted");
  if (!encrypted) return std::unexpected(encrypted.error());
  if (!(*encrypted)->is_boolean()) return std::unexpected(util::invalid_type(**encrypted, "a boolean"));
  h.encrypted = (*encrypted)->get<bool>();

  // Null counts as absent. Nothing here ties kdf and salt to `encrypted`, so a header that says
  // true and lacks both still reads; whoever opens the payload has to check for them.
  if (auto it = v.find("kdf"); it != v.end() && !it->is_null()) {
    auto kdf = crypto::read_kdf_params(*it);
    if (!kdf) return std::unexpected(kdf.error());
    h.kdf = *kdf;
  }
  if (auto it = v.find("salt"); it != v.end() && !it->is_null()) {
    if (!it->is_string()) return std::unexpected(util::invalid_type(*it, "a string"));
    h.salt = it->get<std::string>();
  }
  return h;
}

Result<std::uint32_t> backup_header_length(ByteView file) {
  // The size test comes first, which keeps the comparison and the four byte reads below inside the
  // buffer.
  if (file.size() < kPrefix || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) return fail_message(kNotABackup);
  const std::uint32_t length = std::uint32_t{file[7]} | std::uint32_t{file[8]} << 8 | std::uint32_t{file[9]} << 16 |
                               std::uint32_t{file[10]} << 24;
  if (length > kMaxHeaderLength) return fail_message(kNotABackup);
  return length;
}

Result<SplitFile> split_backup_file(ByteView file) {
  auto length = backup_header_length(file);
  if (!length) return fail(length.error());
  // Cannot wrap below zero, as backup_header_length has already required kPrefix bytes. A 13-byte
  // file claiming H = 3 has 2 bytes left and is refused.
  if (file.size() - kPrefix < *length) return fail_message(kNotABackup);
  return SplitFile{file.subspan(kPrefix, *length), file.subspan(kPrefix + *length)};
}

std::vector<std::uint8_t> backup_aad(ByteView header) {
  std::vector<std::uint8_t> aad(kAadLabel.begin(), kAadLabel.end());
  aad.insert(aad.end(), header.begin(), header.end());
  return aad;
}

Result<std::vector<std::uint8_t>> build_backup_file(ByteView database, const util::SecureString* password,
                                                    std::int64_t now_ms) {
  Header h;
  h.created_ms = now_ms;
  h.app = VESK_VERSION;
  // Also the flag for sealing: it stays empty for a plain file, and the payload step below looks
  // only at it.
  std::optional<util::SecureBytes> key;  // wiped on every return
  if (password != nullptr && !password->empty()) {
    util::ensure_sodium();
    std::uint8_t salt[16];
    randombytes_buf(salt, sizeof salt);
    auto derived = crypto::derive_key(crypto::as_bytes(password->view()), ByteView(salt, sizeof salt), kBackupKdf);
    if (!derived) return fail(derived.error());
    key = std::move(*derived);
    h.encrypted = true;
    // Must be the same cost that derive_key was given above, because a reader derives the key from
    // what the header says.
    h.kdf = kBackupKdf;
    h.salt = base64(ByteView(salt, sizeof salt));
  }
  // The Header has to be complete by now. Its text is sealed as additional data and stored as it
  // is, so a later change would leave a payload that cannot be opened.
  const std::string header = serialize_header(h);
  const ByteView header_bytes(reinterpret_cast<const std::uint8_t*>(header.data()), header.size());

  std::vector<std::uint8_t> sealed;
  // Views either the caller's database or `sealed`, which is declared outside the branch so that
  // the view stays valid until the copy into `out`.
  ByteView payload = database;
  if (key) {
    auto blob = crypto::seal(key->span(), backup_aad(header_bytes), database);
    if (!blob) return fail(blob.error());
    sealed = std::move(*blob);
    payload = sealed;
  }
  std::vector<std::uint8_t> out;
  out.reserve(kPrefix + header.size() + payload.size());
  out.insert(out.end(), kMagic, kMagic + sizeof kMagic);
  const auto n = static_cast<std::uint32_t>(header.size());
  // Lowest byte first, as backup_header_length reads it: a length of 300 is written as 44, 1, 0,
  // 0.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(n >> shift));
  out.insert(out.end(), header_bytes.begin(), header_bytes.end());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

}  // namespace vesk::backup
