#include "lockbox/security_status.hpp"

#include "core/app_state.hpp"
#include "core/idle.hpp"
#include "lockbox/vault_record.hpp"
#include "store/items.hpp"
#include "util/json.hpp"

namespace vesk::lockbox {

Result<SecurityStatus> security_status_of(core::AppState& state, platform::Clock& clock) {
  SecurityStatus status;
  {
    auto initialized = store::Items::with_db(state, [](store::Db& db) { return vault_initialized(db); });
    if (!initialized) return fail(initialized.error());
    status.vault_initialized = *initialized;
  }
  auto security = state.security.lock();
  app_idle_check(*security, clock);
  status.config = security->config;
  status.locked = security->locked;
  status.keychain_error = security->keychain_error;
  status.pin_set = security->pin.has_value();
  if (status.config.enabled && !status.locked && status.config.idle_minutes > 0) {
    const auto limit = std::chrono::seconds(std::int64_t{status.config.idle_minutes} * 60);
    status.remaining_ms = remaining_ms(elapsed_since(clock, security->last_activity), limit);
  }
  return status;
}

std::string security_status_to_json(const SecurityStatus& s) {
  util::OrderedJson o = util::OrderedJson::object();
  o["config"] = util::OrderedJson::parse(lock_config_to_json(s.config));
  o["locked"] = s.locked;
  o["vaultInitialized"] = s.vault_initialized;
  o["pinSet"] = s.pin_set;
  o["remainingMs"] = s.remaining_ms ? util::OrderedJson(*s.remaining_ms) : util::OrderedJson(nullptr);
  o["keychainError"] = s.keychain_error ? util::OrderedJson(*s.keychain_error) : util::OrderedJson(nullptr);
  return util::dump_json(o);
}

}  // namespace vesk::lockbox
