/*
 * Reads, writes and deletes single secrets in the platform's credential store, each addressed by
 * the fixed service name and a user name. An entry keeps only a pointer to the store, so the store
 * must outlive it.
 */
#include "lockbox/keychain.hpp"

#include "platform/credential_store.hpp"

namespace vesk::lockbox {

platform::PResult<util::SecureString> KeychainEntry::read() const {
  return store_->get(kKeychainService, user_);
}

platform::PStatus KeychainEntry::store(const util::SecureString& secret) const {
  return store_->set(kKeychainService, user_, secret);
}

platform::PStatus KeychainEntry::remove() const { return store_->remove(kKeychainService, user_); }

KeychainEntry keychain_entry(platform::CredentialStore& store, std::string user) {
  return KeychainEntry(store, std::move(user));
}

KeychainEntry app_data_key_entry(platform::CredentialStore& store) {
  return keychain_entry(store, kAppDataKeyUser);
}

Status forget_device_key(platform::CredentialStore& store) {
  auto removed = app_data_key_entry(store).remove();
  // Only kNoEntry is taken as success, so calling this twice in a row works; any other cause
  // reaches the caller.
  if (removed || removed.error() == platform::kNoEntry) return {};
  return fail_message("Couldn't remove the key from the system keychain: " + removed.error());
}

}  // namespace vesk::lockbox
