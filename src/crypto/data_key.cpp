#include "crypto/data_key.hpp"

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/idle.hpp"
#include "core/security_state.hpp"

namespace vesk::lockbox {

Result<std::optional<util::SecureBytes>> item_data_key(SecurityState& state, platform::Clock& clock) {
  if (!state.config.encrypt_data) return std::optional<util::SecureBytes>{};
  app_idle_check(state, clock);
  if (state.locked || !state.data_key) return fail(AppError::app_locked());
  return std::optional<util::SecureBytes>(*state.data_key);
}

Result<std::optional<util::SecureBytes>> item_data_key(core::App& app) {
  auto security = app.state()->security.lock();
  return item_data_key(*security, app.platform().clock);
}

}  // namespace vesk::lockbox
