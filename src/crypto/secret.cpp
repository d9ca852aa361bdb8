/*
 * Converts lockbox entries between Secret, JSON text and sealed blob, and derives the summary that
 * lists show. Sealing writes the JSON text and encrypts it with the item id as associated data;
 * opening decrypts, parses and moves the values into a Secret. Plaintext passes through several
 * temporary strings and JSON values on the way, so code here wipes its working copies once they
 * have been used. A new temporary that holds secret text needs the same care.
 */
#include "crypto/secret.hpp"

#include <fmt/format.h>

#include <vector>

#include "util/json.hpp"
#include "util/json_wipe.hpp"
#include "util/unicode.hpp"

namespace vesk::crypto {
namespace {

using util::Json;

// Null reads as no tags, but a single element that is not a string refuses the whole list.
std::expected<std::vector<std::string>, std::string> read_tags(const Json& value) {
  if (value.is_null()) return std::vector<std::string>{};
  if (!value.is_array()) return std::unexpected(util::invalid_type(value, "a sequence"));
  std::vector<std::string> tags;
  for (const auto& tag : value) {
    if (!tag.is_string()) return std::unexpected(util::invalid_type(tag, "a string"));
    tags.push_back(tag.get<std::string>());
  }
  return tags;
}

// Moves title and data out of `parsed` instead of copying them, leaving fewer plaintext copies.
// What stays behind, such as tags, unknown members or the values of a refused document, is left
// for read_secret to wipe.
std::expected<Secret, std::string> secret_from(Json& parsed) {
  Secret secret;
  auto take_title = [&](Json& value) -> std::optional<std::string> {
    if (!value.is_string()) return util::invalid_type(value, "a string");
    secret.title = std::move(value.get_ref<std::string&>());
    return std::nullopt;
  };
  if (parsed.is_array()) {
    // Only the title is required: ["a"] gives title "a", null data and no tags, while a fourth
    // element is an error.
    if (parsed.empty()) return std::unexpected("invalid length 0, expected struct Secret with 3 elements");
    if (parsed.size() > 3) return std::unexpected("trailing characters: struct Secret has 3 elements");
    if (auto error = take_title(parsed[0])) return std::unexpected(*error);
    if (parsed.size() > 1) secret.data = std::move(parsed[1]);
    if (parsed.size() > 2) {
      auto tags = read_tags(parsed[2]);
      if (!tags) return std::unexpected(tags.error());
      secret.tags = std::move(*tags);
    }
    return secret;
  }
  if (!parsed.is_object()) return std::unexpected(util::invalid_type(parsed, "struct Secret"));
  auto title = parsed.find("title");
  if (title == parsed.end()) return std::unexpected("missing field `title`");
  if (auto error = take_title(*title)) return std::unexpected(*error);
  if (auto data = parsed.find("data"); data != parsed.end()) secret.data = std::move(*data);
  if (auto tags = parsed.find("tags"); tags != parsed.end()) {
    auto read = read_tags(*tags);
    if (!read) return std::unexpected(read.error());
    secret.tags = std::move(*read);
  }
  return secret;
}

// Text of only whitespace counts as absent, as does a value that is not a string.
bool has_text(const Json& data, const char* key) {
  if (!data.is_object()) return false;
  auto it = data.find(key);
  return it != data.end() && it->is_string() && !util::trim(it->get_ref<const std::string&>()).empty();
}

// Copies the member as it stands, whatever its type.
Json member_or_null(const Json& data, const char* key) {
  if (!data.is_object()) return nullptr;
  auto it = data.find(key);
  return it == data.end() ? Json(nullptr) : *it;
}

}  // namespace

Secret::~Secret() {
  util::wipe_string(title);
  wipe_json(data);
  for (auto& tag : tags) util::wipe_string(tag);
}

void wipe_json(Json& value) { util::wipe_json_strings(value); }

// The returned text is plaintext too, and the caller has to wipe it, as seal_secret does.
std::string secret_json(const Secret& secret) {
  std::string title = util::json_quote(secret.title);
  std::string data = util::dump_json(secret.data);
  std::string tags = util::dump_json(Json(secret.tags));
  std::string out;
  // The fixed pieces take 9 + 8 + 8 + 1 = 26 bytes, so 28 is enough for `out` never to grow.
  // Growing would move the text to a new buffer and leave an unwiped copy in the freed one. Raise
  // the number if a field is added.
  out.reserve(title.size() + data.size() + tags.size() + 28);
  out += "{\"title\":";
  out += title;
  out += ",\"data\":";
  out += data;
  out += ",\"tags\":";
  out += tags;
  out += '}';
  util::wipe_string(title);
  util::wipe_string(data);
  util::wipe_string(tags);
  return out;
}

std::expected<Secret, std::string> read_secret(std::string_view text) {
  auto parsed = util::parse_json(text, true);
  if (!parsed) return std::unexpected(parsed.error());
  auto secret = secret_from(*parsed);
  // Runs before the result is looked at, so a document that was refused is wiped as well.
  wipe_json(*parsed);
  return secret;
}

Result<std::vector<std::uint8_t>> seal_secret(Bytes key, const std::string& item_id, const Secret& secret) {
  std::string text = secret_json(secret);
  // Binding the item id means a blob moved to another item will not open there. The text is wiped
  // below whether sealing succeeded or not.
  auto blob = seal(key, as_bytes(item_id), as_bytes(text));
  util::wipe_string(text);
  return blob;
}

Result<Secret> open_secret(Bytes key, const std::string& item_id,
                           const std::optional<std::vector<std::uint8_t>>& sealed) {
  if (!sealed) return fail_message("This secret is empty.");
  // `plain` wipes itself on every way out, including when the JSON does not read.
  auto plain = open_sealed(key, as_bytes(item_id), *sealed);
  if (!plain) return fail(plain.error());
  auto secret = read_secret({reinterpret_cast<const char*>(plain->data()), plain->size()});
  if (!secret) return fail(AppError::json(secret.error()));
  return std::move(*secret);
}

// Reports only whether notes, password and TOTP are present, but copies url and username in full.
// For {"password":" ","url":"x"} hasPassword is false, url is "x" and username is null; data that
// is not an object gives three times false and two nulls.
Json secret_summary(const Json& data) {
  Json summary = Json::object();
  summary["hasNotes"] = has_text(data, "notes");
  summary["hasPassword"] = has_text(data, "password");
  summary["hasTotp"] = has_text(data, "totp");
  summary["url"] = member_or_null(data, "url");
  summary["username"] = member_or_null(data, "username");
  return summary;
}

}  // namespace vesk::crypto
