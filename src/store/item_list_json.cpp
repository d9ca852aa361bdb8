#include "store/item_list_json.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "store/item.hpp"
#include "store/item_row.hpp"
#include "util/huge_pages.hpp"
#include "util/parallel.hpp"
#include "util/secure_bytes.hpp"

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
  // The first block holds at least `first` bytes, every later one at least `step`.
  Blocks(std::size_t first, std::size_t step) : first_(first), step_(step) {}
  // The block to write at most `need` more bytes into; `index` is its place.
  std::string& room(std::size_t need, std::size_t& index) {
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < need) {
      blocks_.emplace_back();
      blocks_.back().reserve(std::max({step_, need, blocks_.size() == 1 ? first_ : 0}));
      util::prefer_huge_pages(blocks_.back().data(), blocks_.back().capacity());
    }
    index = blocks_.size() - 1;
    return blocks_.back();
  }
  std::vector<std::string>& blocks() { return blocks_; }

 private:
  std::size_t first_;
  std::size_t step_;
  std::vector<std::string> blocks_;
};

// What one scan of rows made: their JSON in blocks, where each row's lies, and the rows held whole.
struct Share {
  Share(std::size_t first, std::size_t step) : blocks(first, step) {}
  Share(Share&&) = default;
  Share& operator=(Share&&) = default;
  // Only a list that fails leaves its blocks here; the pieces wipe those of a list made.
  ~Share() {
    if (opened)
      for (auto& block : blocks.blocks()) util::wipe_string(block);
  }
  Blocks blocks;
  std::vector<Placed> placed;
  std::vector<Item> held;
  bool opened = false;  // a row went the whole way: an opened payload or a secret's summary may be listed
};

// A row's columns as SQLite holds them, when it can be written without being taken whole: what
// `clear_row_to_item` makes of a clear non-secret row. Nothing for a row that must go the whole way
// (a payload to open, a secret, a long text, or a column of another type, which that way reports).
struct PlainRow {
  std::string_view id, kind, title, body, data, tags;
  std::int64_t pinned, archived, created_at, updated_at, deleted_at;
};

std::optional<PlainRow> plain_row(const core::Stmt& s) {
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

// Reads every row `stmt` steps through into `share`.
Status scan_rows(core::Stmt& stmt, bool in_bin, Key data_key, Key lockbox_key, Share& share) {
  for (;;) {
    auto has = stmt.step();
    if (!has) return fail(has.error());
    if (!*has) return {};
    if (auto deleted = stmt.integer(11); deleted && (*deleted > 0) != in_bin) continue;
    if (!data_key) {
      if (const auto row = plain_row(stmt)) {
        append_plain(*row, share.blocks, share.placed);
        continue;
      }
    }
    // A row whose bin time is no number fails here.
    auto row = read_item_row(stmt);
    if (!row) return fail(row.error());
    Item item = row_to_item(std::move(*row), data_key, lockbox_key);
    share.opened = true;
    if (item.title.size() + item.body.size() > kHeldText) {
      share.held.push_back(std::move(item));
      share.placed.push_back({share.held.back().updated_at, kHeld, share.held.size() - 1, 0});
      continue;
    }
    place(fields_of(item), share.blocks, share.placed);
  }
}

// A file this large is read by several connections at once, each a range of rowids.
constexpr std::int64_t kSharedBytes = std::int64_t{8} << 20;
constexpr std::size_t kMostReaders = 4;

std::int64_t file_bytes(core::Db& db) {
  auto stmt = db.prepare_cached("SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()");
  if (!stmt || !stmt->step().value_or(false)) return 0;
  return stmt->integer(0).value_or(0);
}

// The rows read in `count` shares of the rowid range, each by a reader of its own. Nothing, and the
// caller reads the rows on its one connection, inside a transaction, while another connection holds
// the write lock, with no rows, or when a reader cannot be opened.
std::optional<Result<std::vector<Share>>> scan_shared(core::Db& db, std::size_t count, bool in_bin, Key data_key,
                                                      Key lockbox_key, std::size_t expected) {
  // Another connection would not see what an open transaction here has not committed yet.
  if (sqlite3_get_autocommit(db.raw()) == 0) return std::nullopt;
  // The write lock, held until the ranges are read, keeps another process's commit from falling
  // between them: every reader sees the same state, as one read would. Nothing is written. While
  // another holds it, the list does not wait: one connection reads it.
  auto hold = core::Transaction::begin_at_once(db);
  if (!hold) return std::nullopt;
  auto bounds = db.prepare_cached("SELECT (SELECT min(rowid) FROM items), (SELECT max(rowid) FROM items)");
  if (!bounds) return fail(bounds.error());
  auto has = bounds->step();
  if (!has) return fail(has.error());
  const auto low = bounds->integer(0), high = bounds->integer(1);
  if (!*has || !low || !high) return std::nullopt;  // no rows
  // Share i reads rowids from first(i) to first(i + 1) - 1, in 128 bits so no rowid overflows.
  const __int128 from = *low, span = static_cast<__int128>(*high) - *low + 1;
  const auto first = [&](std::size_t i) { return from + span * static_cast<__int128>(i) / static_cast<__int128>(count); };
  bounds->reset();

  std::vector<core::Db> readers;
  for (std::size_t i = 0; i < count; ++i) {
    auto reader = core::Db::open_reader(db);
    if (!reader) return std::nullopt;
    readers.push_back(std::move(*reader));
  }
  const std::size_t part = expected / count + expected / count / 8;
  std::vector<Share> shares;
  shares.reserve(count);
  for (std::size_t i = 0; i < count; ++i) shares.emplace_back(part, std::max<std::size_t>(part / 4, std::size_t{1} << 20));
  std::vector<Status> results(count);
  util::run_parallel(count, count, [&](std::size_t i) {
    auto stmt = readers[i].prepare(std::string("SELECT ") + kItemColumns + " FROM items WHERE rowid BETWEEN ?1 AND ?2");
    if (!stmt) {
      results[i] = fail(stmt.error());
      return;
    }
    stmt->bind(1, static_cast<std::int64_t>(first(i))).bind(2, static_cast<std::int64_t>(first(i + 1) - 1));
    results[i] = scan_rows(*stmt, in_bin, data_key, lockbox_key, shares[i]);
  });
  for (auto& result : results)
    if (!result) return fail(result.error());
  return shares;
}

}  // namespace

Result<util::TextPieces> list_items_json(core::Db& db, bool in_bin, Key data_key, Key lockbox_key) {
  // Read in the table's order and sorted here: ORDER BY would copy every row, bodies and all, into
  // SQLite's sorter (and past its memory into a temporary file) before the first came back. Each
  // row's JSON is written as it is read, from SQLite's own bytes, and the pieces are put in order
  // at the end, where they lie.
  const std::size_t seen = g_bytes_seen.load(std::memory_order_relaxed);
  std::vector<Share> shares;
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  if (const std::size_t count = std::min(cores, kMostReaders); count > 1 && file_bytes(db) >= kSharedBytes) {
    if (auto shared = scan_shared(db, count, in_bin, data_key, lockbox_key, seen)) {
      if (!*shared) return fail(shared->error());
      shares = std::move(**shared);
    }
  }
  if (shares.empty()) {
    auto stmt = db.prepare_cached(std::string("SELECT ") + kItemColumns + " FROM items");
    if (!stmt) return fail(stmt.error());
    shares.emplace_back(seen + seen / 16, kBlock);
    shares.back().placed.reserve(g_rows_seen.load(std::memory_order_relaxed) + 16);
    if (auto ok = scan_rows(*stmt, in_bin, data_key, lockbox_key, shares.back()); !ok) return fail(ok.error());
  }

  // The shares in rowid order, so equal times keep the table's order through the stable sort.
  std::vector<std::string> buffers;
  std::vector<Item> held;
  std::vector<Placed> placed;
  bool opened = false;
  std::size_t rows = 0;
  for (const Share& share : shares) rows += share.placed.size();
  placed.reserve(rows);
  for (Share& share : shares) {
    const std::size_t block_base = buffers.size(), held_base = held.size();
    for (Placed p : share.placed) {
      if (p.block == kHeld) p.begin += held_base;
      else p.block += block_base;
      placed.push_back(p);
    }
    for (auto& block : share.blocks.blocks()) buffers.push_back(std::move(block));
    for (auto& item : share.held) held.push_back(std::move(item));
    opened = opened || share.opened;
  }
  shares.clear();
  g_rows_seen.store(placed.size(), std::memory_order_relaxed);
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.updated_at > b.updated_at; });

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
