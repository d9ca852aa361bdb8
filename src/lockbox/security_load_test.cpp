/*
 * Runs the startup load against a fake platform and a real database file, then checks the text
 * form of the device key and its removal from the credential store. The fixture leaves the
 * database with the lock and remembering on and a check record sealed under a random key, but with
 * no credential stored. Each test adds or breaks one part of that and then calls load(), which
 * reads the state afresh. The last two tests need no database and use the plain TEST form.
 */
#include "lockbox/security_load.hpp"

#include <gtest/gtest.h>

#include "core/db.hpp"
#include "core/lock_config.hpp"
#include "core/meta.hpp"
#include "crypto/seal.hpp"
#include "lockbox/check_phrases.hpp"
#include "lockbox/device_key.hpp"
#include "lockbox/keychain.hpp"
#include "platform/fake/fake_platform.hpp"
#include "store/schema.hpp"
#include "testing/test_app.hpp"
#include "util/random.hpp"

namespace vesk::lockbox {
namespace {

// A database with the lock (and remembering) on, the device key's check under `adk`.
struct SecurityLoad : ::testing::Test {
  vesk::testing::TempDir dir;
  platform::fake::FakePlatform fake;
  core::Db db = std::move(*core::Db::open(":memory:"));  // until SetUp opens the file
  util::SecureBytes adk = util::random_bytes(32);

  void SetUp() override {
    auto opened = store::open_db((dir / "vesk.db").string(), fake.clock.now_ms());
    ASSERT_TRUE(opened) << opened.error().text();
    db = std::move(*opened);
    core::LockConfig config;
    config.enabled = true;
    config.remember_device = true;
    ASSERT_TRUE(core::meta_set(db, "security", core::lock_config_to_json(config)));
    // Sealed with the same associated data that the loader opens with, so any difference between
    // the two would read as a wrong key.
    ASSERT_TRUE(core::meta_set(db, "app.adk.check",
                                *crypto::seal(adk.span(), crypto::as_bytes(kDataKeyCheckAd), crypto::as_bytes(kDataKeyCheckPhrase))));
  }
  // Takes any text, so a test can store a damaged key as easily as a good one.
  void remember(const std::string& text) {
    ASSERT_TRUE(fake.credentials.set(kKeychainService, kAppDataKeyUser, util::SecureString(text)));
  }
  core::SecurityState load() {
    auto platform = fake.platform();
    return load_security_state(platform, db);
  }
};

// The full path: the credential decodes, opens the check record and ends up in the state as the
// same bytes. The activity time must come from the platform clock, or the idle count would start
// from elsewhere.
TEST_F(SecurityLoad, RememberedKeyStartsUnlocked) {
  remember(encode_device_key(adk).str());
  auto state = load();
  EXPECT_FALSE(state.locked);
  ASSERT_TRUE(state.data_key);
  EXPECT_EQ(*state.data_key, adk);
  EXPECT_FALSE(state.keychain_error);
  EXPECT_EQ(state.last_activity, fake.clock.now());
}

// Runs each way the remembered key can fail and expects the same outcome: locked, no key, the
// exact message, and a configuration that still shows both settings on.
TEST_F(SecurityLoad, EveryDeviceKeyFaultStaysLockedWithItsMessage) {
  const auto other = util::random_bytes(32);
  // 31 bytes also encode to 44 characters, ten groups of four plus a last group ending in "==", so
  // the text length alone can't give this case away.
  const auto short_key = util::random_bytes(31);
  std::string with_newline = encode_device_key(adk).str() + "\n";
  std::string unpadded = encode_device_key(adk).str();
  // Drops the final "=", which leaves 43 characters.
  unpadded.pop_back();
  struct Case {
    const char* name;
    std::optional<std::string> stored;  // none: no credential
    std::optional<std::string> get_failure;
    bool drop_check;
    const char* message;
  } cases[] = {
      {"missing credential", std::nullopt, std::nullopt, false,
       "Couldn't read the system keychain: No matching entry found in secure storage"},
      {"store failure", encode_device_key(adk).str(), "Platform secure storage failure: injected", false,
       "Couldn't read the system keychain: Platform secure storage failure: injected"},
      {"31 bytes", encode_device_key(short_key).str(), std::nullopt, false,
       "The saved device key is damaged."},
      {"line feed after", with_newline, std::nullopt, false, "The saved device key is damaged."},
      {"padding missing", unpadded, std::nullopt, false, "The saved device key is damaged."},
      {"not base64", std::string(44, '*'), std::nullopt, false, "The saved device key is damaged."},
      {"another database's key", encode_device_key(other).str(), std::nullopt, false,
       "The saved device key doesn't match."},
      {"no check record", encode_device_key(adk).str(), std::nullopt, true, "No app key has been set up."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    (void)fake.credentials.remove(kKeychainService, kAppDataKeyUser);
    if (c.stored) remember(*c.stored);
    // The good key was stored just above, so the message can only come from the injected failure
    // and not from a missing entry.
    if (c.get_failure) fake.credentials.fail_next("get", *c.get_failure);
    // The deletion isn't undone between cases, so this one has to stay last; a case after it would
    // get the "No app key" message in place of its own.
    if (c.drop_check) ASSERT_TRUE(core::meta_delete(db, "app.adk.check"));
    auto state = load();
    EXPECT_TRUE(state.locked);
    EXPECT_FALSE(state.data_key);
    EXPECT_EQ(state.keychain_error.value_or("(none)"), c.message);
    EXPECT_TRUE(state.config.enabled && state.config.remember_device);
  }
}

TEST_F(SecurityLoad, DatabaseErrorReadsAsItsFullText) {
  remember(encode_device_key(adk).str());
  // A check value of the wrong storage class is a database error from the meta reader.
  ASSERT_TRUE(db.exec("UPDATE meta SET value = 'text' WHERE key = 'app.adk.check'"));
  // The credential is good, so the load gets as far as the check record, and the reader's own
  // error text is passed on without a prefix about the keychain.
  auto state = load();
  EXPECT_TRUE(state.locked);
  ASSERT_TRUE(state.keychain_error);
  EXPECT_TRUE(state.keychain_error->starts_with("Database error: ")) << *state.keychain_error;
}

// With the lock on but remembering off, the app must start locked without asking the credential
// store at all.
TEST_F(SecurityLoad, WithoutRememberingTheKeyIsNotRead) {
  remember(encode_device_key(adk).str());
  core::LockConfig config;
  config.enabled = true;
  ASSERT_TRUE(core::meta_set(db, "security", core::lock_config_to_json(config)));
  // Armed as a tripwire: had the load read the store, this text would show up in keychain_error,
  // which must be empty.
  fake.credentials.fail_next("get", "must not be read");
  auto state = load();
  EXPECT_TRUE(state.locked);
  EXPECT_FALSE(state.data_key);
  EXPECT_FALSE(state.keychain_error);
}

// A record that can't be used counts as no record, and the defaults have the lock off. Repeated
// keys and a value of the wrong type are refused as a whole, so "enabled" isn't taken from either.
TEST_F(SecurityLoad, MissingOrUnreadableConfigGivesTheDefaultsUnlocked) {
  for (const char* stored : {"", "{}", R"({"enabled":true,"enabled":true})", R"({"enabled":"yes"})", "{"}) {
    SCOPED_TRACE(stored);
    // SetUp stored an enabled lock, so the case without a record has to delete it; otherwise the
    // state would come up locked.
    if (*stored)
      ASSERT_TRUE(core::meta_set(db, "security", std::string(stored)));
    else
      ASSERT_TRUE(core::meta_delete(db, "security"));
    auto state = load();
    EXPECT_EQ(state.config, core::LockConfig{});
    EXPECT_FALSE(state.locked);
    EXPECT_FALSE(state.keychain_error);
  }
}

TEST(DeviceKeyText, Is44CharactersOfPaddedBase64) {
  util::SecureBytes key(32);
  // Gives varied bytes that wrap at 256: 250 for i = 0, then 257 becomes 1 for i = 1, and 467
  // becomes 211 for i = 31.
  for (std::size_t i = 0; i < 32; ++i) key.data()[i] = static_cast<std::uint8_t>(i * 7 + 250);
  auto text = encode_device_key(key);
  // 32 bytes are ten groups of three, giving 40 characters, and two bytes over, giving three
  // characters and one "=".
  EXPECT_EQ(text.size(), 44u);
  EXPECT_EQ(text.str().back(), '=');
  auto back = decode_device_key(text.view());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, key);
  EXPECT_FALSE(decode_device_key(""));
  // Surrounding blanks aren't trimmed away; the text must match exactly.
  EXPECT_FALSE(decode_device_key(" " + text.str()));
}

// Covers removal of an entry that is missing, present, and present while the store fails. The
// literal service and user names pin where the key is kept, since changing them would orphan keys
// already stored.
TEST(Keychain, ForgettingTheDeviceKey) {
  platform::fake::FakeCredentialStore store;
  EXPECT_TRUE(forget_device_key(store)) << "a missing entry counts as removed";
  ASSERT_TRUE(app_data_key_entry(store).store(util::SecureString("abc")));
  EXPECT_EQ(store.peek("app.vesk.desktop", "app-data-key").value_or(""), "abc");
  EXPECT_TRUE(forget_device_key(store));
  EXPECT_FALSE(store.peek("app.vesk.desktop", "app-data-key"));
  ASSERT_TRUE(app_data_key_entry(store).store(util::SecureString("abc")));
  store.fail_next("remove", "Platform secure storage failure: Windows error code 5");
  auto failed = forget_device_key(store);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(),
            "Couldn't remove the key from the system keychain: Platform secure storage failure: Windows "
            "error code 5");
}

}  // namespace
}  // namespace vesk::lockbox
