#pragma once
// The credential-store entries under the service "app.vesk.desktop".

#include <string>

#include "core/error.hpp"
#include "platform/result.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::platform {
class CredentialStore;
}

namespace vesk::lockbox {

inline constexpr const char* kKeychainService = "app.vesk.desktop";
inline constexpr const char* kAppDataKeyUser = "app-data-key";

// One entry of the store. Its calls fail with the store's own cause text (platform::kNoEntry for
// a missing entry). Any thread; the store serialises itself.
class KeychainEntry {
 public:
  KeychainEntry(platform::CredentialStore& store, std::string user)
      : store_(&store), user_(std::move(user)) {}
  [[nodiscard]] platform::PResult<util::SecureString> read() const;
  [[nodiscard]] platform::PStatus store(const util::SecureString& secret) const;
  [[nodiscard]] platform::PStatus remove() const;
  const std::string& user() const { return user_; }

 private:
  platform::CredentialStore* store_;
  std::string user_;
};

// The entry for `user` under the program's service. The stores here accept any name, so making an
// entry cannot fail ("The system keychain isn't available: " has no cause on this platform).
KeychainEntry keychain_entry(platform::CredentialStore& store, std::string user);
// The remembered device key's entry ("app-data-key").
KeychainEntry app_data_key_entry(platform::CredentialStore& store);

// Removes the remembered device key; a missing entry counts as removed. Else "Couldn't remove the
// key from the system keychain: " + the store's cause.
[[nodiscard]] Status forget_device_key(platform::CredentialStore& store);

}  // namespace vesk::lockbox
