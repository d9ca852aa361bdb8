/*
 * Sets or clears the backup password in the platform's credential store, chosen by whether a
 * non-empty password is given.
 */
#include "backup/password.hpp"

#include "backup/writer.hpp"
#include "core/app.hpp"
#include "platform/credential_store.hpp"
#include "util/unicode.hpp"

namespace vesk::backup {

Status set_backup_password(core::App& app, const util::SecureString* password) {
  auto& store = app.platform().credentials;
  if (password != nullptr && !password->empty()) {
    // Counted in characters, not bytes: "seven77" has 7 and is refused.
    if (util::char_count(password->view()) < 8) return fail_message("Use at least 8 characters for the backup password.");
    if (auto ok = store.set(kCredentialService, kPasswordAccount, *password); !ok)
      return fail_message("Couldn't save to the system keychain: " + ok.error());
    return {};
  }
  // Having no entry counts as removed, so clearing twice succeeds.
  if (auto ok = store.remove(kCredentialService, kPasswordAccount); !ok && ok.error() != platform::kNoEntry)
    return fail_message("Couldn't remove the backup password from the system keychain: " + ok.error());
  return {};
}

}  // namespace vesk::backup
