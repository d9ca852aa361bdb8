#pragma once
// The owner of the item database and the first list. Only its operations take the db mutex:
// every item write goes through `Items::write` and its `ItemWriter::put`; the item reads, the bin,
// links and the first list are its own operations; the other users of the connection (the
// lockbox's records, backup, search's session index, settings) run one step under the mutex with
// `with_db`. Lock order as in core/lock_order.hpp: key_change, then security, then db; vault may
// follow db, security never comes with it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/error.hpp"
#include "store/item.hpp"
#include "store/item_payload.hpp"
#include "store/item_row.hpp"
#include "store/links.hpp"
#include "util/secure_bytes.hpp"
#include "util/text_pieces.hpp"

namespace vesk::core {
class App;
struct AppState;
}  // namespace vesk::core

namespace vesk::core {
class Db;
class Transaction;
}

namespace vesk::store {

struct ItemsState;
struct ListStamp;

enum class RowWrite { Insert, Update };

// The rows of one item write, made by `Items::write` while it holds the db mutex.
class ItemWriter {
 public:
  ItemWriter(const ItemWriter&) = delete;
  ItemWriter& operator=(const ItemWriter&) = delete;

  // The app data key the rows are sealed with; none with at-rest encryption off.
  Key data_key() const { return key_span(data_key_); }

  // The lockbox key for sealing a secret: the one the write took, else taken now, the vault mutex
  // under db (its idle check, counted as a use). Fails with "The lockbox is locked.".
  [[nodiscard]] Result<crypto::Bytes> lockbox_key();
  // The lockbox key for showing a secret in the reply: the one taken, else the open lockbox's
  // key without counting a use; none while it is locked.
  Key shown_lockbox_key();

  // The row to change, its payload opened. None when no row has the id; fails with "Vesk is
  // locked." for a sealed row while at-rest encryption has no key, or the seal's errors.
  [[nodiscard]] Result<std::optional<ItemRow>> find_open(const std::string& id);
  // Every row as stored, sealed ones sealed.
  [[nodiscard]] Result<std::vector<ItemRow>> all();

  // The one row write: seals the payload under the data key (when there is one), writes the row
  // with its index entry (a new row or a changed one) and opens the payload again, so `row` is
  // left in clear for the reply. On failure the row must not be used; inside a transaction the
  // caller rolls back.
  [[nodiscard]] Status put(ItemRow& row, RowWrite how);
  // As put for a changed row that the store rewrote on its own (links carried over a rename): it
  // is announced as no window's change, so every window reloads it, the caller's too.
  [[nodiscard]] Status put_rewritten(ItemRow& row);

  // A transaction over the rows, for a write of many that stores all or none.
  [[nodiscard]] Result<core::Transaction> transaction();
  // The connection, for a record that changes in the same transaction as the rows.
  core::Db& db() { return db_; }

 private:
  friend class Items;
  ItemWriter(core::App& app, core::Db& db, std::optional<util::SecureBytes> data_key,
             std::optional<util::SecureBytes> lockbox_key)
      : app_(app), db_(db), data_key_(std::move(data_key)), lockbox_key_(std::move(lockbox_key)) {}

  core::App& app_;
  core::Db& db_;
  std::optional<util::SecureBytes> data_key_;
  std::optional<util::SecureBytes> lockbox_key_;
  std::vector<std::string> updated_;
  std::vector<std::string> rewritten_;
};

class Items {
 public:
  struct WriteOptions {
    // Take the app data key before the rows (the writer seals with it). Off for a write of
    // secrets alone, which are never sealed at rest.
    bool data_key = true;
    // Take the lockbox key first, so its error comes before any other (a new secret, an import).
    bool lockbox_key = false;
    // Once the write is done and no mutex held, send "vesk://item-changed" from this window for
    // each row it updated (from no window for the rows the store rewrote on its own).
    const std::string* announce_from = nullptr;
  };

  // One item write: holds AppState::key_change shared from taking the keys to the last row, takes
  // the keys as `options` ask, then the db mutex, and runs `step` with the writer. Fails with the
  // keys' errors before `step` runs, or with `step`'s.
  [[nodiscard]] static Status write(core::App& app, const WriteOptions& options,
                                    const std::function<Status(ItemWriter&)>& step);
  // The same for the re-seal of every item: the caller holds key_change exclusively and hands the
  // key the rows are sealed with (none: they are written clear).
  [[nodiscard]] static Status write_holding_key_change(core::App& app, Key data_key,
                                                       const std::function<Status(ItemWriter&)>& step);

  // The new item; sends no event. Fails with "Unknown kind: {}", "The lockbox is locked." (a
  // secret while the lockbox is locked), "Vesk is locked.", sealing errors or a database error;
  // nothing is stored unless the insert ran.
  [[nodiscard]] static Result<Item> create(core::App& app, ItemInput input);
  // The changed item; sends "vesk://item-changed" from `window`. The kind never changes and
  // updated_at always moves. Fails with "That item no longer exists.", "Vesk is locked.", "The
  // lockbox is locked." (a secret's title, data or tags while locked), the seal's errors or a
  // database error, and then writes nothing. Holds the db mutex from the read to the write.
  [[nodiscard]] static Result<Item> update(core::App& app, const std::string& window, const std::string& id,
                                           ItemInput patch);
  // Moves the item into the bin (again: a later bin time), closes its sticky window if one is open
  // and sends "vesk://item-changed". Fails with "That item no longer exists." or a database error.
  [[nodiscard]] static Status remove(core::App& app, const std::string& window, const std::string& id);

  // The item, binned ones too. Fails with "That item no longer exists.", "Vesk is locked." (at-rest
  // encryption on and the app locked) or a database error. Takes the db, vault and security
  // mutexes one after the other; reading does not restart the lockbox idle period.
  [[nodiscard]] static Result<Item> get(core::App& app, const std::string& id);
  // The row as stored (sealed or not), none when no row has the id.
  [[nodiscard]] static Result<std::optional<ItemRow>> find_row(core::AppState& state, const std::string& id);
  // Every row as stored, binned ones included, newest update first.
  [[nodiscard]] static Result<std::vector<ItemRow>> rows(core::AppState& state);

  // The JSON array of the live items (in_bin false) or binned ones, newest edit first. One row that
  // cannot be read shows as "Locked item" or "Unreadable item", never failing the list. Fails with
  // "Vesk is locked." while at-rest encryption is on and the app is locked, or a database error.
  // `read_from`, when given, gets what the list was read from.
  [[nodiscard]] static Result<util::TextPieces> list_json(core::App& app, bool in_bin,
                                                          ListStamp* read_from = nullptr);
  // Takes the item out of the bin (a live one stays live), sends "vesk://item-changed" and returns
  // it as `get` shows it. Fails with "That item no longer exists." before any change.
  [[nodiscard]] static Result<Item> restore_from_bin(core::App& app, const std::string& window,
                                                     const std::string& id);
  // Deletes one binned item for good, with its links and its words in the text index. Fails with
  // "That item isn't in the bin." for a live or unknown id, changing nothing.
  [[nodiscard]] static Status purge(core::App& app, const std::string& id);
  // Deletes every binned item for good; returns how many.
  [[nodiscard]] static Result<std::uint64_t> empty_bin(core::App& app);

  // The links between items, as store/links.hpp's functions of the same names.
  [[nodiscard]] static Status add_link(core::App& app, std::string a, std::string b);
  [[nodiscard]] static Status remove_link(core::App& app, std::string a, std::string b);
  [[nodiscard]] static Result<std::vector<Link>> links(core::App& app);
  // Several link changes of one item in one transaction; the item's links after them.
  [[nodiscard]] static Result<std::vector<Link>> change_links(core::App& app, const std::string& a,
                                                              const std::vector<std::string>& add,
                                                              const std::vector<std::string>& remove);

  // Computes the live items' list for the first items_list and keeps it up to `keep`. Blocks for
  // that long: run it on a thread of its own. Afterwards the page cache the read filled is emptied
  // and the list's freed memory goes back to the system.
  static void warm_first_list(core::App& app, std::chrono::milliseconds keep);
  // The warmed list's JSON, when there is one and it still answers items_list now; once.
  [[nodiscard]] static std::optional<util::TextPieces> take_first_list(core::App& app);

  // Runs `step` on the connection under the db mutex and returns what it returns: for the users
  // of the connection that are no item (the lockbox's records, backup, search's session index,
  // settings). `step` takes no other AppState mutex but vault.
  template <class Step>
  static auto with_db(core::AppState& state, Step&& step) -> std::invoke_result_t<Step&, core::Db&> {
    using Out = std::invoke_result_t<Step&, core::Db&>;
    if constexpr (std::is_void_v<Out>) {
      run_with_db(state, step);
    } else {
      std::optional<Out> out;
      run_with_db(state, [&](core::Db& db) { out.emplace(step(db)); });
      return std::move(*out);
    }
  }

 private:
  static ItemsState& part(core::AppState& state);
  static void run_with_db(core::AppState& state, const std::function<void(core::Db&)>& step);
  // The ids of the rows a write updated, and of those the store rewrote on its own.
  struct Written {
    std::vector<std::string> updated;
    std::vector<std::string> rewritten;
  };
  // Runs `step` under the db mutex.
  static Result<Written> write_rows(core::App& app, std::optional<util::SecureBytes> data_key,
                                    std::optional<util::SecureBytes> lockbox_key,
                                    const std::function<Status(ItemWriter&)>& step);
};

}  // namespace vesk::store
