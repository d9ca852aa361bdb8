#pragma once
// Items as the page sees them, and the input record of item_create / item_update.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vesk::store {

struct Item {
  std::string id;
  std::string kind;
  std::string title;
  std::string body;
  nlohmann::json data = nlohmann::json::object();
  std::vector<std::string> tags;
  bool pinned = false;
  bool archived = false;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::int64_t deleted_at = 0;
  bool locked = false;
};

// Every field optional; JSON null counts as absent.
struct ItemInput {
  std::optional<std::string> kind;
  std::optional<std::string> title;
  std::optional<std::string> body;
  std::optional<nlohmann::json> data;
  std::optional<std::vector<std::string>> tags;
  std::optional<bool> pinned;
  std::optional<bool> archived;
};

// Reads an ItemInput, keeping the value's strings; unknown keys are ignored. The error is the
// reader's description.
std::expected<ItemInput, std::string> read_item_input(nlohmann::json value);

// The item's JSON object, keys in declaration order, compact.
std::string serialize_item(const Item& item);
std::string serialize_items(const std::vector<Item>& items);

// The data text parsed, an empty object when it does not parse; tags parsed, empty unless an
// array of strings.
nlohmann::json parse_data_text(const std::string& text);
std::vector<std::string> parse_tags_text(const std::string& text);
std::string tags_to_text(const std::vector<std::string>& tags);

}  // namespace vesk::store
