#include "store/item_list_json.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

#include "store/item.hpp"
#include "store/item_row.hpp"
#include "util/huge_pages.hpp"

namespace vesk::store {
namespace {

// A row whose texts pass this is read whole and written last, straight into the list: kept as
// JSON in a block until then, it would be in memory three times at once.
constexpr std::size_t kHeldText = std::size_t{1} << 20;
// The rows' JSON is written into blocks of this size, each so holding a whole huge page.
constexpr std::size_t kBlock = std::size_t{4} << 20;
constexpr std::size_t kHeld = ~std::size_t{0};

// How many rows the last list held and the length of its JSON, to size the next one's table and
// first block at once (a block of 16 MB is mostly huge pages; four of 4 MB only half).
std::atomic<std::size_t> g_rows_seen{256};
std::atomic<std::size_t> g_bytes_seen{0};

// Where a row's JSON lies: in a block, or (block kHeld) as the held item `begin`.
struct Placed {
  std::int64_t updated_at;
  std::size_t block;
  std::size_t begin;
  std::size_t size;
};

class Blocks {
 public:
  explicit Blocks(std::size_t first) : first_(first) {}
  // The block to write at most `need` more bytes into; `index` is its place.
  std::string& room(std::size_t need, std::size_t& index) {
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < need) {
      blocks_.emplace_back();
      blocks_.back().reserve(std::max({kBlock, need, blocks_.size() == 1 ? first_ : 0}));
      util::prefer_huge_pages(blocks_.back().data(), blocks_.back().capacity());
    }
    index = blocks_.size() - 1;
    return blocks_.back();
  }
  std::vector<std::string> take() { return std::move(blocks_); }

 private:
  std::size_t first_;
  std::vector<std::string> blocks_;
};

// A row's columns as SQLite holds them, when it can be written without being taken whole: what
// `clear_row_to_item` makes of a clear non-secret row. Nothing for a row that must go the whole way
// (a payload to open, a secret, a long text, or a column of another type, which that way reports).
struct PlainRow {
  std::string_view id, kind, title, body, data, tags;
  std::int64_t pinned, archived, created_at, updated_at, deleted_at;
};

std::optional<PlainRow> plain_row(const Stmt& s) {
  const auto text = [&](int col) -> std::optional<std::string_view> {
    auto view = s.text_view(col);
    if (!view) return std::nullopt;
    return *view;
  };
  const auto id = text(0), kind = text(1), title = text(2), body = text(3), data = text(4), tags = text(6);
  if (!id || !kind || !title || !body || !data || !tags || *kind == "secret") return std::nullopt;
  if (title->size() + body->size() > kHeldText) return std::nullopt;
  if (const int sealed = s.column_type(5); sealed != SQLITE_NULL && sealed != SQLITE_BLOB) return std::nullopt;
  std::int64_t numbers[5];
  for (int col = 7; col < 12; ++col) {
    auto value = s.integer(col);
    if (!value) return std::nullopt;
    numbers[col - 7] = *value;
  }
  return PlainRow{*id, *kind, *title, *body, *data, *tags, numbers[0], numbers[1], numbers[2], numbers[3], numbers[4]};
}

// Writes ',' and the item's JSON into a block with room for it, and notes where they lie (the
// list's first item is written out without its comma).
void place(const ItemFields& fields, Blocks& blocks, std::vector<Placed>& placed) {
  std::size_t index = 0;
  std::string& block = blocks.room(1 + item_json_bound(fields), index);
  const std::size_t begin = block.size();
  block += ',';
  append_item_json(block, fields);
  placed.push_back({fields.updated_at, index, begin, block.size() - begin});
}

void append_plain(const PlainRow& row, Blocks& blocks, std::vector<Placed>& placed) {
  static const nlohmann::json kNoData = nlohmann::json::object();
  static const std::vector<std::string> kNoTags;
  // As `parse_data_text` and `parse_tags_text` read them; most rows hold neither.
  std::optional<nlohmann::json> data;
  std::optional<std::vector<std::string>> tags;
  if (row.data != "{}") data = parse_data_text(std::string(row.data));
  if (row.tags != "[]") tags = parse_tags_text(std::string(row.tags));
  const ItemFields fields{.id = row.id, .kind = row.kind, .title = row.title, .body = row.body,
                          .data = data ? &*data : &kNoData, .tags = tags ? &*tags : &kNoTags,
                          .pinned = row.pinned != 0, .archived = row.archived != 0, .created_at = row.created_at,
                          .updated_at = row.updated_at, .deleted_at = row.deleted_at, .locked = false};
  place(fields, blocks, placed);
}

}  // namespace

Result<util::TextPieces> list_items_json(Db& db, bool in_bin, Key data_key, Key lockbox_key) {
  // Read in the table's order and sorted here: ORDER BY would copy every row, bodies and all, into
  // SQLite's sorter (and past its memory into a temporary file) before the first came back. Each
  // row's JSON is written as it is read, from SQLite's own bytes, and the pieces are put in order
  // at the end, where they lie.
  auto stmt = db.prepare_cached(std::string("SELECT ") + kItemColumns + " FROM items");
  if (!stmt) return fail(stmt.error());
  const std::size_t seen = g_bytes_seen.load(std::memory_order_relaxed);
  Blocks blocks(seen + seen / 16);
  std::vector<Placed> placed;
  placed.reserve(g_rows_seen.load(std::memory_order_relaxed) + 16);
  std::vector<Item> held;
  bool opened = false;  // a row went the whole way: an opened payload or a secret's summary may be listed
  for (;;) {
    auto has = stmt->step();
    if (!has) return fail(has.error());
    if (!*has) break;
    if (auto deleted = stmt->integer(11); deleted && (*deleted > 0) != in_bin) continue;
    if (!data_key) {
      if (const auto row = plain_row(*stmt)) {
        append_plain(*row, blocks, placed);
        continue;
      }
    }
    // A row whose bin time is no number fails here.
    auto row = read_item_row(*stmt);
    if (!row) return fail(row.error());
    Item item = row_to_item(std::move(*row), data_key, lockbox_key);
    opened = true;
    if (item.title.size() + item.body.size() > kHeldText) {
      held.push_back(std::move(item));
      placed.push_back({held.back().updated_at, kHeld, held.size() - 1, 0});
      continue;
    }
    place(fields_of(item), blocks, placed);
  }
  g_rows_seen.store(placed.size(), std::memory_order_relaxed);
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.updated_at > b.updated_at; });

  std::vector<std::string> buffers = blocks.take();
  // A long text gets a buffer of its own, and goes as soon as it is written.
  for (auto& p : placed) {
    if (p.block != kHeld) continue;
    const ItemFields fields = fields_of(held[p.begin]);
    std::string& text = buffers.emplace_back();
    text.reserve(1 + item_json_size(fields));
    util::prefer_huge_pages(text.data(), text.capacity());
    text += ',';
    append_item_json(text, fields);
    held[p.begin] = Item{};
    p = {p.updated_at, buffers.size() - 1, 0, text.size()};
  }
  // Views only now: the buffers no longer move.
  std::vector<std::string_view> pieces;
  pieces.reserve(placed.size() + 2);
  pieces.emplace_back("[");
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const Placed& p = placed[i];
    const std::string_view json(buffers[p.block].data() + p.begin, p.size);
    pieces.push_back(i == 0 ? json.substr(1) : json);
  }
  pieces.emplace_back("]");
  util::TextPieces list(std::move(buffers), std::move(pieces), opened);
  g_bytes_seen.store(list.size(), std::memory_order_relaxed);
  return list;
}

}  // namespace vesk::store
