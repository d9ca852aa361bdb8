/*
 * Takes the lockbox record out of the database and tries the password on it; the slow key
 * derivation starts only after with_db has returned.
 */
#include "lockbox/unlock.hpp"

#include "core/app_state.hpp"
#include "store/items.hpp"

namespace vesk::lockbox {

Result<UnlockedKeys> verify_master_password(core::AppState& state, std::string_view password) {
  std::optional<VaultRecord> record;
  {
    auto loaded = store::Items::with_db(state, [](core::Db& db) { return load_vault_record(db); });
    if (!loaded) return fail(loaded.error());
    record = std::move(*loaded);
  }
  if (!record) return fail_message("Set a master password in the lockbox first.");
  return unlock_vault_record(*record, password);
}

}  // namespace vesk::lockbox
