/*
 * Checks the keyring texts without a keyring, and the store itself against whatever session bus
 * the run provides. VESK_KEYRING_TEST chooses the part that runs: "service" goes through an
 * entry's whole life, "nobus" expects each operation to fail, and with the variable unset both are
 * skipped. The text checks run in every case, as they build their GErrors by hand.
 */
#include <gtest/gtest.h>

#include <libsecret/secret.h>

#include <cstdlib>
#include <cstring>

#include "platform/gtk/services.hpp"

namespace vesk::platform::gtk {
namespace {

// Runs only under e2e/keyring.sh, which provides the Secret Service (or a bus with none).
bool mode(const char* wanted) {
  // getenv gives null for an unset variable, which strcmp must not be handed.
  const char* value = std::getenv("VESK_KEYRING_TEST");
  return value != nullptr && std::strcmp(value, wanted) == 0;
}

constexpr const char* kService = "app.vesk.desktop";

TEST(SecretStoreTexts, LabelsReadAsNamesAndAMissingCollectionShowsNoPath) {
  EXPECT_EQ(keyring_label("backup-password"), "Vesk backup password");
  EXPECT_EQ(keyring_label("app-data-key"), "Vesk app data key");
  // The message carries a D-Bus path on purpose: the expected sentence shows that it is replaced,
  // not appended.
  GError* no_collection = g_error_new(SECRET_ERROR, SECRET_ERROR_NO_SUCH_OBJECT,
                                      "No such secret collection at path: /org/freedesktop/secrets/aliases/default");
  EXPECT_EQ(secure_storage_failure(no_collection),
            "Platform secure storage failure: your system keyring has no default (login) keyring to keep it in");
  g_error_free(no_collection);
  // An error from another domain takes the general route, with its message kept after the prefix.
  GError* other = g_error_new(G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN, "The name is not activatable");
  EXPECT_EQ(secure_storage_failure(other), "Platform secure storage failure: The name is not activatable");
  g_error_free(other);
}

TEST(SecretStore, StoresReadsReplacesAndRemovesEntries) {
  if (!mode("service")) GTEST_SKIP() << "needs the Secret Service (e2e/keyring.sh)";
  SecretStore store;
  // Needs a keyring without this entry. The test removes it again further down, so a second run on
  // the same keyring starts alike; "backup-password" stays behind but is simply overwritten.
  auto missing = store.get(kService, "app-data-key");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), kNoEntry);

  ASSERT_TRUE(store.set(kService, "app-data-key", util::SecureString("first")));
  ASSERT_TRUE(store.set(kService, "backup-password", util::SecureString("other")));
  // The same service and account as the first store, with another entry written in between: the
  // read below must give "second", and the other entry must keep its own value.
  ASSERT_TRUE(store.set(kService, "app-data-key", util::SecureString("second")));
  auto got = store.get(kService, "app-data-key");
  ASSERT_TRUE(got.has_value()) << got.error();
  EXPECT_EQ(got->str(), "second");
  EXPECT_EQ(store.get(kService, "backup-password")->str(), "other");
  // The account exists, but under another service, so a match on the account alone would show
  // here.
  EXPECT_EQ(store.get("another.service", "app-data-key").error(), kNoEntry);

  ASSERT_TRUE(store.remove(kService, "app-data-key"));
  EXPECT_EQ(store.get(kService, "app-data-key").error(), kNoEntry);
  // Removing what is already gone is an error the caller can recognise, not a quiet success.
  auto again = store.remove(kService, "app-data-key");
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error(), kNoEntry);
  EXPECT_EQ(store.get(kService, "backup-password")->str(), "other");
}

TEST(SecretStoreWithoutService, EveryCallIsAStorageFailure) {
  if (!mode("nobus")) GTEST_SKIP() << "needs a bus without the Secret Service (e2e/keyring.sh)";
  SecretStore store;
  // Only the prefix is compared, because the rest is the library's own text. It also shows that an
  // unreachable keyring isn't reported as a missing entry.
  const std::string prefix = "Platform secure storage failure: ";
  auto get = store.get(kService, "app-data-key");
  ASSERT_FALSE(get.has_value());
  EXPECT_TRUE(get.error().starts_with(prefix)) << get.error();
  auto set = store.set(kService, "app-data-key", util::SecureString("x"));
  ASSERT_FALSE(set.has_value());
  EXPECT_TRUE(set.error().starts_with(prefix)) << set.error();
  auto remove = store.remove(kService, "app-data-key");
  ASSERT_FALSE(remove.has_value());
  EXPECT_TRUE(remove.error().starts_with(prefix)) << remove.error();
}

}  // namespace
}  // namespace vesk::platform::gtk
