#include "store/item.hpp"

#include <algorithm>

#include "util/huge_pages.hpp"
#include "util/json.hpp"

namespace vesk::store {
namespace {

using util::Json;

std::string field_error(const char* key, const std::string& reason) {
  return reason + " at key `" + key + "` in struct ItemInput";
}

}  // namespace

std::expected<ItemInput, std::string> read_item_input(Json value) {
  if (!value.is_object()) return std::unexpected(util::invalid_type(value, "struct ItemInput"));
  ItemInput input;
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
  for (auto error : {text("kind", input.kind), text("title", input.title), text("body", input.body)})
    if (error) return std::unexpected(*error);
  if (auto it = value.find("data"); it != value.end() && !it->is_null()) input.data = std::move(*it);
  if (auto it = value.find("tags"); it != value.end() && !it->is_null()) {
    if (!it->is_array()) return std::unexpected(field_error("tags", util::invalid_type(*it, "a sequence")));
    std::vector<std::string> tags;
    for (auto& tag : *it) {
      if (!tag.is_string()) return std::unexpected(field_error("tags", util::invalid_type(tag, "a string")));
      tags.push_back(std::move(tag.get_ref<std::string&>()));
    }
    input.tags = std::move(tags);
  }
  for (auto error : {flag("pinned", input.pinned), flag("archived", input.archived)})
    if (error) return std::unexpected(*error);
  return input;
}

namespace {

// Written by hand: lists of thousands of items pass through here.
void append_item(std::string& out, const Item& item) {
  out += "{\"id\":";
  util::append_json_quoted(out, item.id);
  out += ",\"kind\":";
  util::append_json_quoted(out, item.kind);
  out += ",\"title\":";
  util::append_json_quoted(out, item.title);
  out += ",\"body\":";
  util::append_json_quoted(out, item.body);
  out += ",\"data\":";
  if (item.data.is_object() && item.data.empty()) out += "{}";
  else out += util::dump_json(item.data);
  out += ",\"tags\":[";
  for (std::size_t i = 0; i < item.tags.size(); ++i) {
    if (i) out += ',';
    util::append_json_quoted(out, item.tags[i]);
  }
  out += item.pinned ? "],\"pinned\":true" : "],\"pinned\":false";
  out += item.archived ? ",\"archived\":true" : ",\"archived\":false";
  out += ",\"createdAt\":" + std::to_string(item.created_at);
  out += ",\"updatedAt\":" + std::to_string(item.updated_at);
  out += ",\"deletedAt\":" + std::to_string(item.deleted_at);
  out += item.locked ? ",\"locked\":true}" : ",\"locked\":false}";
}

// At least the item's length, so the reply is written into one allocation: one more reserve past
// the capacity would double it (and touch a fresh buffer of twice a large list's size). The keys,
// id, flags and times take about 230 bytes.
std::size_t size_hint(const Item& item) {
  std::size_t size = 256 + util::json_quoted_size(item.title) + util::json_quoted_size(item.body);
  for (const auto& tag : item.tags) size += util::json_quoted_size(tag) + 1;
  if (!(item.data.is_object() && item.data.empty())) size += 256;  // written by the library, sized roughly
  return size;
}

// A bound read off the lengths alone: the text and an eighth more for its escapes, which notes
// seldom come near.
std::size_t rough_size(const Item& item) {
  std::size_t text = item.title.size() + item.body.size();
  for (const auto& tag : item.tags) text += tag.size() + 3;
  return 256 + text + text / 8 + (item.data.is_object() && item.data.empty() ? 0 : 256);
}

// The most the item's literal can take: every byte of its text a six-byte \u escape.
std::size_t worst_size(const Item& item) {
  std::size_t text = item.title.size() + item.body.size();
  for (const auto& tag : item.tags) text += tag.size() + 3;
  return 256 + 6 * text + (item.data.is_object() && item.data.empty() ? 0 : 256);
}

// The next item's text is asked for while this one is written: the texts lie apart on the heap,
// and each would otherwise start with a wait for memory.
void prefetch_text(const Item& item) {
  constexpr std::size_t kAhead = 4096;
  for (const std::string* text : {&item.title, &item.body}) {
    const std::size_t n = std::min(text->size(), kAhead);
    for (std::size_t at = 0; at < n; at += 64) __builtin_prefetch(text->data() + at);
  }
}

}  // namespace

std::string serialize_item(const Item& item) {
  std::string out;
  out.reserve(size_hint(item));
  append_item(out, item);
  return out;
}

// Sized from the lengths, so each text is read once, as it is written. Only when an item might not
// fit in what is left are the rest sized exactly, so the reply still never outgrows its buffer.
std::string serialize_items(const std::vector<Item>& items) {
  std::size_t total = 2;
  for (const auto& item : items) total += rough_size(item) + 1;
  std::string out;
  out.reserve(total);
  util::prefer_huge_pages(out.data(), out.capacity());
  out += '[';
  bool sized = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!sized && out.capacity() - out.size() < worst_size(items[i]) + 2) {
      std::size_t rest = 1;
      for (std::size_t j = i; j < items.size(); ++j) rest += size_hint(items[j]) + 1;
      if (out.capacity() - out.size() < rest) out.reserve(out.size() + rest);
      sized = true;
    }
    if (i + 1 < items.size()) prefetch_text(items[i + 1]);
    if (i) out += ',';
    append_item(out, items[i]);
  }
  out += ']';
  return out;
}

Json parse_data_text(const std::string& text) {
  if (text == "{}") return Json::object();  // most items: skip the parser
  auto parsed = util::parse_json(text);
  if (!parsed) return Json::object();
  return std::move(*parsed);
}

std::vector<std::string> parse_tags_text(const std::string& text) {
  if (text == "[]") return {};
  auto parsed = util::parse_json(text);
  std::vector<std::string> tags;
  if (!parsed || !parsed->is_array()) return tags;
  for (const auto& tag : *parsed) {
    if (!tag.is_string()) return {};
    tags.push_back(tag.get<std::string>());
  }
  return tags;
}

std::string tags_to_text(const std::vector<std::string>& tags) { return util::dump_json(Json(tags)); }

}  // namespace vesk::store
