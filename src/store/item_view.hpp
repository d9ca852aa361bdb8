#pragma once
// What the item commands and the bin commands share: binning, the change event and the keys for
// showing rows.

#include <optional>
#include <string>

#include "core/error.hpp"
#include "store/item.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::core {
class App;
}

namespace vesk::core {
class Db;
}

namespace vesk::store {

// Sets deleted_at (0: out of the bin) and re-indexes the row; updated_at is left alone. False when
// no row has the id. The caller holds the db mutex.
[[nodiscard]] Result<bool> set_item_deleted_at(core::Db& db, const std::string& id, std::int64_t value);

// Sends "vesk://item-changed" {id, from} to every window; failures are dropped.
void emit_item_changed(core::App& app, const std::string& from, const std::string& id);
// The same with "from" null: a change the store made on its own, which every window takes.
void emit_item_changed_by_store(core::App& app, const std::string& id);

// The keys for showing rows: the lockbox key when unlocked (after its idle check, not counted as a
// use) and the app data key when at-rest encryption is on. Fails with "Vesk is locked.".
struct ViewKeys {
  std::optional<util::SecureBytes> lockbox;
  std::optional<util::SecureBytes> data;
};
[[nodiscard]] Result<ViewKeys> view_keys(core::App& app);

}  // namespace vesk::store
