#pragma once
// Items as the page sees them, and the input record of item_create / item_update.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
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

// A new project's folder typed from the home folder ("~" or "~/..."): `home` put in place of the
// "~". Any other input is left as it is; so is everything without a home.
void expand_project_home(ItemInput& input, const char* home);

// Reads an ItemInput, keeping the value's strings; unknown keys are ignored. The error is the
// reader's description.
std::expected<ItemInput, std::string> read_item_input(nlohmann::json value);

// An item's fields as its JSON is written, the texts borrowed: the list writes rows this way
// straight from the database.
struct ItemFields {
  std::string_view id, kind, title, body;
  const nlohmann::json* data;
  const std::vector<std::string>* tags;
  bool pinned = false;
  bool archived = false;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::int64_t deleted_at = 0;
  bool locked = false;
};
ItemFields fields_of(const Item& item);

// The item's JSON object, keys in declaration order, compact.
std::string serialize_item(const Item& item);
void append_item_json(std::string& out, const ItemFields& item);
// The object's length at most, its texts measured exactly; and a bound read off their lengths
// alone: every byte of its texts a six-byte \u escape.
std::size_t item_json_size(const ItemFields& item);
std::size_t item_json_bound(const ItemFields& item);

// The data text parsed, an empty object when it does not parse; tags parsed, empty unless an
// array of strings.
nlohmann::json parse_data_text(const std::string& text);
std::vector<std::string> parse_tags_text(const std::string& text);
std::string tags_to_text(const std::vector<std::string>& tags);

}  // namespace vesk::store
