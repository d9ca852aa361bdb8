/*
 * Builds one status from two sources: whether a password exists comes from the database, the rest
 * from core::Keys.
 */
#include "lockbox/vault_status.hpp"

#include "core/app_state.hpp"
#include "core/keys.hpp"
#include "lockbox/vault_record.hpp"
#include "store/items.hpp"
#include "util/json.hpp"

namespace vesk::lockbox {

Result<core::VaultStatus> vault_status_of(core::AppState& state, platform::Clock& clock) {
  core::VaultStatus status;
  {
    auto initialized = store::Items::with_db(state, [](core::Db& db) { return vault_initialized(db); });
    if (!initialized) return fail(initialized.error());
    status.initialized = *initialized;
  }
  const bool has_password = status.initialized;
  // This replaces the whole struct, so the database's answer is kept in has_password and put back
  // afterwards.
  status = core::Keys::lockbox_status(state, clock);
  status.initialized = has_password;
  return status;
}

std::string vault_status_to_json(const core::VaultStatus& s) {
  util::OrderedJson o = util::OrderedJson::object();
  o["initialized"] = s.initialized;
  o["unlocked"] = s.unlocked;
  // Tests presence, not value: zero milliseconds left is written as 0, and null means that no
  // remaining time was given.
  o["remainingMs"] = s.remaining_ms ? util::OrderedJson(*s.remaining_ms) : util::OrderedJson(nullptr);
  return util::dump_json(o);
}

}  // namespace vesk::lockbox
