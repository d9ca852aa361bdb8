#include "lockbox/vault_status.hpp"

#include "core/app_state.hpp"
#include "core/idle.hpp"
#include "lockbox/vault_record.hpp"
#include "store/items.hpp"
#include "util/json.hpp"

namespace vesk::lockbox {

Result<VaultStatus> vault_status_of(core::AppState& state, platform::Clock& clock) {
  VaultStatus status;
  {
    auto initialized = store::Items::with_db(state, [](store::Db& db) { return vault_initialized(db); });
    if (!initialized) return fail(initialized.error());
    status.initialized = *initialized;
  }
  auto vault = state.vault.lock();
  lockbox_idle_check(*vault, clock);
  status.unlocked = vault->key.has_value();
  if (vault->auto_lock && vault->key)
    status.remaining_ms = remaining_ms(elapsed_since(clock, vault->last_use), *vault->auto_lock);
  return status;
}

std::string vault_status_to_json(const VaultStatus& s) {
  util::OrderedJson o = util::OrderedJson::object();
  o["initialized"] = s.initialized;
  o["unlocked"] = s.unlocked;
  o["remainingMs"] = s.remaining_ms ? util::OrderedJson(*s.remaining_ms) : util::OrderedJson(nullptr);
  return util::dump_json(o);
}

}  // namespace vesk::lockbox
