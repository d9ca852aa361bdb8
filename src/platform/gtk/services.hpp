#pragma once
// The Linux services: libsecret credentials, the GTK clipboard, the GIO opener.

#include <glib.h>

#include <string>

#include "platform/clipboard.hpp"
#include "platform/credential_store.hpp"
#include "platform/opener.hpp"
#include "platform/shell.hpp"

namespace vesk::platform::gtk {

// The Secret Service on the session bus. A missing entry reads kNoEntry; any other failure
// "Platform secure storage failure: " and libsecret's own text. Any thread.
class SecretStore final : public CredentialStore {
 public:
  PResult<util::SecureString> get(const std::string& service, const std::string& account) override;
  PStatus set(const std::string& service, const std::string& account, const util::SecureString& secret) override;
  PStatus remove(const std::string& service, const std::string& account) override;
};

// The label an entry shows in the keyring's own program: "Vesk backup password" for the account
// "backup-password".
std::string keyring_label(const std::string& account);

// The failure sentence for libsecret's `error` (left to the caller to free). A keyring with no
// default (login) collection gets a sentence that says so, not the collection's D-Bus path.
std::string secure_storage_failure(const GError* error);

// Runs on the main thread (calls from workers are posted and waited for). A secret text carries
// the x-kde-passwordManagerHint target "secret" so clipboard managers keep it out of history.
class DesktopClipboard final : public Clipboard {
 public:
  explicit DesktopClipboard(Shell& shell) : shell_(shell) {}
  PStatus write_text(const std::string& text, bool secret) override;
  PResult<std::string> read_text() override;
  PStatus clear() override;

 private:
  Shell& shell_;
};

// GIO's default handlers; reveal asks the file manager over D-Bus, else opens the parent folder.
class GioOpener final : public Opener {
 public:
  PStatus open(const std::string& path_or_url) override;
  PStatus reveal(const std::string& path) override;
};

}  // namespace vesk::platform::gtk
