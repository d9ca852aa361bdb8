/*
 * Builds the app lock's status from two sources, the database for whether a vault password exists
 * and the key state for everything else, and writes it as JSON in which absent optional values
 * appear as null.
 */
#include "lockbox/security_status.hpp"

#include "core/app_state.hpp"
#include "core/keys.hpp"
#include "lockbox/vault_record.hpp"
#include "store/items.hpp"
#include "util/json.hpp"

namespace vesk::lockbox {

Result<core::SecurityStatus> security_status_of(core::AppState& state, platform::Clock& clock) {
  core::SecurityStatus status;
  {
    auto initialized = store::Items::with_db(state, [](core::Db& db) { return vault_initialized(db); });
    if (!initialized) return fail(initialized.error());
    status.vault_initialized = *initialized;
  }
  // The next assignment replaces the whole status, so the flag is kept aside here and put back
  // afterwards.
  const bool has_password = status.vault_initialized;
  status = core::Keys::app_lock_status(state, clock);
  status.vault_initialized = has_password;
  return status;
}

std::string security_status_to_json(const core::SecurityStatus& s) {
  util::OrderedJson o = util::OrderedJson::object();
  // The configuration is parsed back from its own JSON text so that it nests as an object, not as
  // a quoted string.
  o["config"] = util::OrderedJson::parse(core::lock_config_to_json(s.config));
  o["locked"] = s.locked;
  o["vaultInitialized"] = s.vault_initialized;
  o["pinSet"] = s.pin_set;
  o["remainingMs"] = s.remaining_ms ? util::OrderedJson(*s.remaining_ms) : util::OrderedJson(nullptr);
  o["keychainError"] = s.keychain_error ? util::OrderedJson(*s.keychain_error) : util::OrderedJson(nullptr);
  return util::dump_json(o);
}

}  // namespace vesk::lockbox
