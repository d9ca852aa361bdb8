/*
 * Keeps credentials in the desktop keyring through libsecret's blocking calls, each entry found by
 * its service and account under one schema. Storing, reading and removing pass the same schema and
 * attribute pair, so what one call writes the others can find. After each call the GError is
 * looked at first and turned into a failure sentence; only then does the returned value count,
 * where "nothing found" becomes kNoEntry for reading and removing.
 */
#include <libsecret/secret.h>

#include "platform/gtk/services.hpp"

namespace vesk::platform::gtk {
namespace {

const SecretSchema* schema() {
  // The row with the null name ends the attribute list. With SECRET_SCHEMA_NONE the schema's name
  // takes part in matching, so changing it would leave entries already stored unfound.
  static const SecretSchema s = {"app.vesk.desktop.Credential",
                                 SECRET_SCHEMA_NONE,
                                 {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

// Takes over `error`, which must not be null: the text is copied out before the free, since the
// message lives inside it.
std::string failure(GError* error) {
  std::string text = secure_storage_failure(error);
  g_error_free(error);
  return text;
}

}  // namespace

std::string keyring_label(const std::string& account) {
  // Two accounts such as "a-b" and "a_b" get the same label, which mixes nothing up: entries are
  // matched by their attributes, not by label.
  std::string words = account;
  for (char& c : words)
    if (c == '-' || c == '_') c = ' ';
  return "Vesk " + words;
}

// Error codes are only unique within their domain, so both are compared.
std::string secure_storage_failure(const GError* error) {
  // Storing goes to the default collection; a keyring without one answers with its alias's path.
  if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_NO_SUCH_OBJECT)
    return "Platform secure storage failure: your system keyring has no default (login) keyring to keep it in";
  return "Platform secure storage failure: " + std::string(error->message);
}

PResult<util::SecureString> SecretStore::get(const std::string& service, const std::string& account) {
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "service", service.c_str(), "account",
                                              account.c_str(), nullptr);
  if (error != nullptr) return std::unexpected(failure(error));
  // A failed lookup returns null too, so this reads as "no entry" only because the error was ruled
  // out above.
  if (secret == nullptr) return std::unexpected(std::string(kNoEntry));
  util::SecureString out{std::string(secret)};
  secret_password_free(secret);  // wipes before freeing
  return out;
}

PStatus SecretStore::set(const std::string& service, const std::string& account, const util::SecureString& secret) {
  GError* error = nullptr;
  const std::string label = keyring_label(account);
  // An entry with the same service and account is replaced, not added beside the old one. The
  // attribute pairs end with a null.
  const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.str().c_str(),
                                                 nullptr, &error, "service", service.c_str(), "account",
                                                 account.c_str(), nullptr);
  if (error != nullptr) return std::unexpected(failure(error));
  if (!ok) return std::unexpected("Platform secure storage failure: the secret wasn't stored");
  return {};
}

PStatus SecretStore::remove(const std::string& service, const std::string& account) {
  GError* error = nullptr;
  const gboolean removed = secret_password_clear_sync(schema(), nullptr, &error, "service", service.c_str(), "account",
                                                      account.c_str(), nullptr);
  if (error != nullptr) return std::unexpected(failure(error));
  // False without an error means that nothing matched, so removing an entry twice answers kNoEntry
  // the second time.
  if (!removed) return std::unexpected(std::string(kNoEntry));
  return {};
}

}  // namespace vesk::platform::gtk
