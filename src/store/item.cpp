/*
 * Converts items between their forms: the JSON input record, the Item in memory, the stored texts
 * of data and tags, and the JSON reply. Input is strict, and a field of the wrong type is an
 * error, while stored text that does not parse falls back to an empty value. Replies are written
 * from ItemFields, a borrowed view, so a whole Item and a row straight from the database share one
 * writer. The two size functions mirror that writer and must change along with it.
 */
#include "store/item.hpp"

#include <algorithm>
#include <cstdlib>

#include "util/json.hpp"
#include "util/unicode.hpp"

namespace vesk::store {
namespace {

using util::Json;

std::string field_error(const char* key, const std::string& reason) {
  return reason + " at key `" + key + "` in struct ItemInput";
}

}  // namespace

void expand_project_home(ItemInput& input, const char* home) {
  if (input.kind != "project" || !input.data || !input.data->is_object() || home == nullptr || *home == '\0') return;
  auto path = input.data->find("path");
  if (path == input.data->end() || !path->is_string()) return;
  const std::string typed = util::trim(path->get_ref<const std::string&>());
  // A tilde followed by anything but a slash stays as typed, such as "~other/src".
  if (typed != "~" && !typed.starts_with("~/")) return;
  // With home "/home/u/" the text "~/src" becomes "/home/u/src", without a doubled slash. The loop
  // stops at one character, so a home of "/" is not emptied and "~" gives "/".
  std::string root = home;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  *path = root + typed.substr(1);
}

std::expected<ItemInput, std::string> read_item_input(Json value) {
  if (!value.is_object()) return std::unexpected(util::invalid_type(value, "struct ItemInput"));
  ItemInput input;
  // Returns the error, or nothing when the field was read or is absent; `out` stays unset for an
  // absent one. The string is moved out of `value`, which is this function's own copy.
  auto text = [&](const char* key, std::optional<std::string>& out) -> std::optional<std::string> {
    auto it = value.find(key);
    if (it == value.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) return field_error(key, util::invalid_type(*it, "a string"));
    out = std::move(it->get_ref<std::string&>());
    return std::nullopt;
  };
  auto flag = [&](const char* key, std::optional<bool>& out) -> std::optional<std::string> {
    auto it = value.find(key);
    if (it == value.end() || it->is_null()) return std::nullopt;
    if (!it->is_boolean()) return field_error(key, util::invalid_type(*it, "a boolean"));
    out = it->get<bool>();
    return std::nullopt;
  };
  // All three readers run before the loop looks at their results; the first error in this order is
  // returned.
  for (auto error : {text("kind", input.kind), text("title", input.title), text("body", input.body)})
    if (error) return std::unexpected(*error);
  // Any JSON type but null is accepted for data; later code has to check for an object itself.
  if (auto it = value.find("data"); it != value.end() && !it->is_null()) input.data = std::move(*it);
  if (auto it = value.find("tags"); it != value.end() && !it->is_null()) {
    if (!it->is_array()) return std::unexpected(field_error("tags", util::invalid_type(*it, "a sequence")));
    std::vector<std::string> tags;
    for (auto& tag : *it) {
      if (!tag.is_string()) return std::unexpected(field_error("tags", util::invalid_type(tag, "a string")));
      tags.push_back(std::move(tag.get_ref<std::string&>()));
    }
    // An empty array still sets the field, so a patch can clear the tags, which leaving them out
    // does not.
    input.tags = std::move(tags);
  }
  for (auto error : {flag("pinned", input.pinned), flag("archived", input.archived)})
    if (error) return std::unexpected(*error);
  return input;
}

// The views and pointers refer into `item`, which must outlive the result and stay unchanged;
// passing a temporary and keeping the result would dangle.
ItemFields fields_of(const Item& item) {
  return ItemFields{.id = item.id, .kind = item.kind, .title = item.title, .body = item.body, .data = &item.data,
                    .tags = &item.tags, .pinned = item.pinned, .archived = item.archived,
                    .created_at = item.created_at, .updated_at = item.updated_at, .deleted_at = item.deleted_at,
                    .locked = item.locked};
}

// Written by hand: lists of thousands of items pass through here.
void append_item_json(std::string& out, const ItemFields& item) {
  out += "{\"id\":";
  util::append_json_quoted(out, item.id);
  out += ",\"kind\":";
  util::append_json_quoted(out, item.kind);
  out += ",\"title\":";
  util::append_json_quoted(out, item.title);
  out += ",\"body\":";
  util::append_json_quoted(out, item.body);
  out += ",\"data\":";
  if (item.data->is_object() && item.data->empty()) out += "{}";
  else out += util::dump_json(*item.data);
  out += ",\"tags\":[";
  for (std::size_t i = 0; i < item.tags->size(); ++i) {
    if (i) out += ',';
    util::append_json_quoted(out, (*item.tags)[i]);
  }
  // The literal begins with the bracket that closes the tags array.
  out += item.pinned ? "],\"pinned\":true" : "],\"pinned\":false";
  out += item.archived ? ",\"archived\":true" : ",\"archived\":false";
  out += ",\"createdAt\":" + std::to_string(item.created_at);
  out += ",\"updatedAt\":" + std::to_string(item.updated_at);
  out += ",\"deletedAt\":" + std::to_string(item.deleted_at);
  out += item.locked ? ",\"locked\":true}" : ",\"locked\":false}";
}

// The keys, id, flags and times take about 230 bytes.
std::size_t item_json_size(const ItemFields& item) {
  std::size_t size = 256 + util::json_quoted_size(item.id) + util::json_quoted_size(item.kind) +
                     util::json_quoted_size(item.title) + util::json_quoted_size(item.body);
  // The extra byte is the comma between tags.
  for (const auto& tag : *item.tags) size += util::json_quoted_size(tag) + 1;
  if (!(item.data->is_object() && item.data->empty())) size += util::dump_json(*item.data).size();
  return size;
}

// Needs no scan of the texts, unlike item_json_size, but still dumps non-empty data. Texts of 100
// bytes with no tags and empty data give 256 + 6 * 100 = 856. A tag adds 3 for its quotes and
// comma before the multiplication, so "work" counts (4 + 3) * 6 = 42.
std::size_t item_json_bound(const ItemFields& item) {
  std::size_t text = item.id.size() + item.kind.size() + item.title.size() + item.body.size();
  for (const auto& tag : *item.tags) text += tag.size() + 3;
  return 256 + 6 * text + (item.data->is_object() && item.data->empty() ? 0 : util::dump_json(*item.data).size());
}

std::string serialize_item(const Item& item) {
  // Sized at once: one more reserve past the capacity would double it, for a note of many MB.
  const ItemFields fields = fields_of(item);
  std::string out;
  out.reserve(item_json_size(fields));
  append_item_json(out, fields);
  return out;
}

Json parse_data_text(const std::string& text) {
  if (text == "{}") return Json::object();  // most items: skip the parser
  auto parsed = util::parse_json(text);
  // Only a parse failure gives the empty object; valid JSON of another type, such as an array, is
  // returned as it is.
  if (!parsed) return Json::object();
  return std::move(*parsed);
}

std::vector<std::string> parse_tags_text(const std::string& text) {
  if (text == "[]") return {};
  auto parsed = util::parse_json(text);
  std::vector<std::string> tags;
  if (!parsed || !parsed->is_array()) return tags;
  for (const auto& tag : *parsed) {
    // One element that is not a string discards the whole list: ["a", 1] gives no tags, not just
    // "a".
    if (!tag.is_string()) return {};
    tags.push_back(tag.get<std::string>());
  }
  return tags;
}

// An empty list becomes an empty array, not null, so parse_tags_text reads it back as no tags.
std::string tags_to_text(const std::vector<std::string>& tags) { return util::dump_json(Json(tags)); }

}  // namespace vesk::store
