/*
 * Turns a JSON array of exported entries into sealed secret rows in two steps. take_import_entries
 * checks the entries one by one, moves their strings out and wipes the JSON; vault_import then
 * seals what was taken under the lockbox key and inserts it in one transaction. The two meet only
 * in the vector of ImportEntry, which is passed by move. The first bad entry ends the reading and
 * the first failed seal or insert ends the writing.
 */
#include "lockbox/import.hpp"

#include <fmt/format.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "core/app.hpp"
#include "core/db.hpp"
#include "store/item_row.hpp"
#include "store/items.hpp"
#include "store/tags.hpp"
#include "util/json.hpp"
#include "util/random.hpp"
#include "util/unicode.hpp"

namespace vesk::lockbox {
namespace {

using util::Json;

// Folds a missing key and an explicit null into one nullptr. The pointer leads into `object`, so
// it holds only while that value is left unchanged.
const Json* member(const Json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::expected<std::optional<std::int64_t>, std::string> read_created_at(const Json* value) {
  if (value == nullptr) return std::optional<std::int64_t>{};
  // Asked before is_number_integer(), which is also true for unsigned numbers: in the other order
  // 9223372036854775808 would turn into a negative time.
  if (value->is_number_unsigned()) {
    const auto v = value->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::unexpected(fmt::format("invalid value: integer `{}`, expected i64", v));
    return static_cast<std::int64_t>(v);
  }
  if (value->is_number_integer()) return value->get<std::int64_t>();
  return std::unexpected(util::invalid_type(*value, "i64"));
}

std::expected<ImportEntry, std::string> take_entry(Json& value) {
  if (!value.is_object()) return std::unexpected(util::invalid_type(value, "struct ImportEntry"));
  ImportEntry entry;
  // Looked up directly and not through member(), so a null title is a type error rather than a
  // missing field.
  auto title = value.find("title");
  if (title == value.end()) return std::unexpected("missing field `title`");
  if (!title->is_string()) return std::unexpected(util::invalid_type(*title, "a string"));
  if (const Json* tags = member(value, "tags")) {
    if (!tags->is_array()) return std::unexpected(util::invalid_type(*tags, "a sequence"));
    for (const auto& tag : *tags)
      if (!tag.is_string()) return std::unexpected(util::invalid_type(tag, "a string"));
  }
  auto created_at = read_created_at(member(value, "createdAt"));
  if (!created_at) return std::unexpected(created_at.error());
  entry.created_at = *created_at;

  // The checks are finished before the first move, so get_ref meets strings only, and a refused
  // entry still has its text in `value` for the caller to wipe.
  entry.secret.title = std::move(value["title"].get_ref<std::string&>());
  if (auto data = value.find("data"); data != value.end()) entry.secret.data = std::move(*data);
  // is_array() is asked again because null tags got past the check above; they leave the list
  // empty.
  if (auto tags = value.find("tags"); tags != value.end() && tags->is_array())
    for (auto& tag : *tags) entry.secret.tags.push_back(std::move(tag.get_ref<std::string&>()));
  return entry;
}

// Trims first, so that outer spaces don't use up the character limit.
std::string import_title(const std::string& given) {
  std::string trimmed = util::trim(given);
  std::string title = util::cut_chars(trimmed, kMaxImportTitleChars);
  util::wipe_string(trimmed);
  return title;
}

}  // namespace

std::expected<std::vector<ImportEntry>, std::string> take_import_entries(Json& value) {
  std::expected<std::vector<ImportEntry>, std::string> out{std::vector<ImportEntry>{}};
  if (!value.is_array()) {
    out = std::unexpected(util::invalid_type(value, "a sequence"));
  } else {
    out->reserve(value.size());
    for (auto& item : value) {
      auto entry = take_entry(item);
      if (!entry) {
        out = std::unexpected(entry.error());
        break;
      }
      out->push_back(std::move(*entry));
    }
  }
  // The loop breaks instead of returning, so this also runs after a bad entry and covers the
  // entries not yet reached.
  crypto::wipe_json(value);
  return out;
}

Result<std::size_t> vault_import(core::App& app, std::vector<ImportEntry> entries) {
  if (entries.size() > kMaxImportEntries) return fail_message("That's more than 50,000 entries; split the export.");
  std::size_t count = 0;
  // A restore replaces the lockbox key: the write holds the key change from taking it to the
  // rows. Secrets alone are never sealed at rest, so no data key is taken.
  const store::Items::WriteOptions secrets{.data_key = false, .lockbox_key = true};
  auto written = store::Items::write(app, secrets, [&](store::ItemWriter& rows) -> Status {
    // Asked for even when `entries` is empty, so an empty import still fails while the lockbox is
    // locked.
    auto key = rows.lockbox_key();
    if (!key) return fail(key.error());
    auto tx = rows.transaction();
    if (!tx) return fail(tx.error());
    const std::int64_t now = app.now_ms();
    for (auto& entry : entries) {
      store::ItemRow row;
      row.id = util::new_id();
      row.kind = "secret";
      // Title, data and tags go into the secret alone; the row's own columns for them are left as
      // they are.
      crypto::Secret secret(import_title(entry.secret.title), std::move(entry.secret.data),
                    store::normalize_tags(entry.secret.tags));
      auto sealed = crypto::seal_secret(*key, row.id, secret);
      if (!sealed) return fail(sealed.error());  // the transaction rolls back as it drops
      row.sealed = std::move(*sealed);
      // No time becomes 0, which falls outside the range like a negative one. With now = 1000, a
      // created of 1000 is kept, while 0, -5 and 1001 become 1000.
      const auto created = entry.created_at.value_or(0);
      row.created_at = created >= 1 && created <= now ? created : now;
      row.updated_at = now;
      if (auto ok = rows.put(row, store::RowWrite::Insert); !ok) return ok;
      ++count;
    }
    return tx->commit();
  });
  if (!written) return fail(written.error());
  return count;
}

}  // namespace vesk::lockbox
