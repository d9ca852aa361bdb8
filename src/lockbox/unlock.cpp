#include "lockbox/unlock.hpp"

#include "core/app_state.hpp"
#include "platform/clock.hpp"
#include "store/items.hpp"

namespace vesk::lockbox {

Result<UnlockedKeys> verify_master_password(core::AppState& state, std::string_view password) {
  std::optional<VaultRecord> record;
  {
    auto loaded = store::Items::with_db(state, [](store::Db& db) { return load_vault_record(db); });
    if (!loaded) return fail(loaded.error());
    record = std::move(*loaded);
  }
  if (!record) return fail_message("Set a master password in the lockbox first.");
  return unlock_vault_record(*record, password);
}

void mark_lockbox_unlocked(LockboxState& vault, util::SecureBytes dek, platform::Clock& clock) {
  vault.key = std::move(dek);  // the assignment wipes the old key
  vault.last_use = clock.now();
}

void mark_app_unlocked(SecurityState& security, const util::SecureBytes* adk, platform::Clock& clock) {
  security.locked = false;
  if (adk != nullptr) security.data_key = *adk;
  security.last_activity = clock.now();
}

}  // namespace vesk::lockbox
