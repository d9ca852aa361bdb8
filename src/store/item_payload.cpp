/*
 * Packs the title, body, data and tags of a clear row into one sealed JSON record, unpacks that
 * record again, and shapes a row into the Item that callers get. The row's id is bound into the
 * seal, so a record opens only in the row it was made for. Rows of kind "secret" pass sealing and
 * opening untouched; their sealed bytes need the lockbox key and are opened during shaping. With a
 * data key, row_to_item opens before it shapes; without one it only shapes.
 */
#include "store/item_payload.hpp"

#include "crypto/secret.hpp"
#include "util/json.hpp"

namespace vesk::store {
namespace {

using util::Json;

// The DataPayload record: all four keys, each once; other keys ignored.
std::expected<Json, std::string> read_payload(std::string_view text) {
  auto parsed = util::parse_json(text, true);
  if (!parsed) return std::unexpected(parsed.error());
  if (!parsed->is_object()) {
    // The error text is made first, because it describes the value that the wipe then clears.
    auto described = util::invalid_type(*parsed, "struct DataPayload");
    crypto::wipe_json(*parsed);
    return std::unexpected(described);
  }
  for (const char* key : {"title", "body", "data", "tags"}) {
    if (!parsed->contains(key)) {
      crypto::wipe_json(*parsed);
      return std::unexpected(std::string("missing field `") + key + "`");
    }
  }
  // open_item_payload takes these two as string references, which throws on another type. data and
  // tags are only dumped again, so they may hold any JSON value.
  for (const char* key : {"title", "body"}) {
    if (!(*parsed)[key].is_string()) {
      auto described = util::invalid_type((*parsed)[key], "a string");
      crypto::wipe_json(*parsed);
      return std::unexpected(described);
    }
  }
  return std::move(*parsed);
}

}  // namespace

Status seal_item_payload(ItemRow& row, crypto::Bytes data_key) {
  if (row.kind == "secret" || row.sealed) return {};
  auto data = util::parse_json(row.data);
  auto tags = util::parse_json(row.tags);
  // Text that does not parse is replaced, not reported: data "not json" is sealed as {} and tags
  // "nope" as []. Valid JSON of another shape is kept, so data "[1]" stays [1].
  Json data_value = data ? std::move(*data) : Json::object();
  Json tags_value = tags ? std::move(*tags) : Json::array();
  std::string data_text = util::dump_json(data_value);
  std::string tags_text = util::dump_json(tags_value);
  crypto::wipe_json(data_value);
  crypto::wipe_json(tags_value);

  // Quoted straight into the record, each clear text wiped and let go as soon as it is in: a note
  // of many MB is held twice at most here, not four times.
  std::string text;
  // The fixed pieces take 9 + 8 + 8 + 8 + 1 = 34 bytes, within the 40. Growing the string instead
  // would free old buffers with clear text still in them.
  text.reserve(util::json_quoted_size(row.title) + util::json_quoted_size(row.body) + data_text.size() +
               tags_text.size() + 40);
  text += "{\"title\":";
  util::append_json_quoted(text, row.title);
  util::wipe_string(row.title);
  text += ",\"body\":";
  util::append_json_quoted(text, row.body);
  util::wipe_string(row.body);
  row.body.shrink_to_fit();
  const std::string_view parts[] = {",\"data\":", data_text, ",\"tags\":", tags_text, "}"};
  for (std::string_view part : parts) text += part;
  for (auto* used : {&data_text, &tags_text}) util::wipe_string(*used);

  auto blob = crypto::seal(data_key, crypto::as_bytes(row.id), crypto::as_bytes(text));
  // Wiped before the result is looked at, so the clear record goes on failure too.
  util::wipe_string(text);
  if (!blob) return fail(blob.error());
  row.sealed = std::move(*blob);
  util::wipe_string(row.data);
  util::wipe_string(row.tags);
  row.data = "{}";
  row.tags = "[]";
  return {};
}

Status open_item_payload(ItemRow& row, crypto::Bytes data_key) {
  if (row.kind == "secret") return {};
  auto sealed = std::move(row.sealed);
  // A moved-from optional still counts as holding a value; this reset is what marks the row
  // unsealed.
  row.sealed.reset();
  if (!sealed) return {};
  auto plain = crypto::open_sealed(data_key, crypto::as_bytes(row.id), *sealed);
  sealed.reset();  // a large note's record goes before its text is parsed
  if (!plain) return fail(plain.error());
  auto payload = read_payload({reinterpret_cast<const char*>(plain->data()), plain->size()});
  if (!payload) return fail(AppError::json(payload.error()));
  row.title = std::move((*payload)["title"].get_ref<std::string&>());
  row.body = std::move((*payload)["body"].get_ref<std::string&>());
  row.data = util::dump_json((*payload)["data"]);
  row.tags = util::dump_json((*payload)["tags"]);
  crypto::wipe_json(*payload);
  return {};
}

Item row_to_item(ItemRow row, Key data_key, Key lockbox_key) {
  if (data_key) {
    if (auto ok = open_item_payload(row, *data_key); !ok) row.title = "Unreadable item";
  }
  return clear_row_to_item(std::move(row), lockbox_key);
}

Item clear_row_to_item(ItemRow row, Key lockbox_key) {
  Item item;
  item.pinned = row.pinned;
  item.archived = row.archived;
  item.created_at = row.created_at;
  item.updated_at = row.updated_at;
  item.deleted_at = row.deleted_at;
  if (row.kind != "secret") {
    // Lists pass thousands of rows through here: the texts are moved, not copied.
    item.id = std::move(row.id);
    item.kind = std::move(row.kind);
    item.title = std::move(row.title);
    item.body = std::move(row.body);
    item.data = parse_data_text(row.data);
    item.tags = parse_tags_text(row.tags);
    return item;
  }
  // A secret's row stays whole: opening it checks the id and kind.
  item.id = row.id;
  item.kind = row.kind;
  if (lockbox_key) {
    if (auto secret = crypto::open_secret(*lockbox_key, row.id, row.sealed)) {
      item.title = secret->title;
      // Tags inside the secret win over the row's own column, which serves only when the secret
      // has none.
      item.tags = secret->tags.empty() ? parse_tags_text(row.tags) : secret->tags;
      item.data = crypto::secret_summary(secret->data);
      return item;
    }
  }
  item.title = "Locked item";
  item.locked = true;
  return item;
}

}  // namespace vesk::store
