/*
 * Drives the PIN commands through the app's command interface and checks their replies along with
 * the keys the app then holds. The tests follow a PIN record through its life: accepted or
 * refused, counted down by wrong tries, reset, dropped when the keys change, and cleared. Two
 * things are read or planted directly in the security state, because no command shows them: the
 * size of the sealed keys and a damaged record.
 */
#include "lockbox/pin.hpp"

#include <gtest/gtest.h>

#include "lockbox/app_lock_fixture.hpp"
#include "testing/key_state.hpp"

namespace vesk::lockbox {
namespace {

using nlohmann::json;
using testing::kPassword;
using Pin = testing::AppLockApp;

// The first call has a PIN of valid length, so it gets past the length check and fails for want of
// a master password. In the table, "123" with a wrong password still gives the length error, which
// shows which check comes first.
TEST_F(Pin, LengthIsCountedInCharactersBeforeThePassword) {
  EXPECT_EQ(call("pin_set", {{"password", kPassword}, {"pin", "1234"}}).error(),
            "Set a master password in the lockbox first.");
  setup_vault();
  struct Case {
    std::string pin;
    std::string password;
    std::string error;  // empty: accepted
  } cases[] = {
      {"123", kPassword, "Use 4 to 12 characters for the PIN."},
      {"123", "not the password", "Use 4 to 12 characters for the PIN."},
      {"1234567890123", kPassword, "Use 4 to 12 characters for the PIN."},
      {"", kPassword, "Use 4 to 12 characters for the PIN."},
      {"1234", "not the password", "That isn't the master password."},
      {"1234", kPassword, ""},
      {"123456789012", kPassword, ""},
      {"\xc3\xa4\xc3\xb6\xe2\x82\xac\xf0\x9f\x94\x91", kPassword, ""},  // 4 characters, 10 bytes
      {" a b", kPassword, ""},                                          // not trimmed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pin);
    // Drops the PIN an earlier case may have set, so that pinSet being false after a refusal shows
    // that the refused call stored nothing.
    call("pin_clear");
    auto reply = call("pin_set", {{"password", c.password}, {"pin", c.pin}});
    if (c.error.empty()) {
      ASSERT_TRUE(reply.ok) << reply.body;
      EXPECT_EQ(reply.json()["pinSet"], true);
      EXPECT_EQ(reply.json()["locked"], false) << "pin_set unlocks and locks nothing";
    } else {
      EXPECT_EQ(reply.error(), c.error);
      EXPECT_EQ(security()["pinSet"], false);
    }
  }
}

TEST_F(Pin, WrongPinsCountDownAndTheFifthRemovesQuickUnlock) {
  setup_vault();
  ASSERT_TRUE(configure({{"enabled", true}}).ok);
  ASSERT_TRUE(call("pin_set", {{"password", kPassword}, {"pin", "2468"}}).ok);
  ASSERT_EQ(call("app_lock").json()["locked"], true);

  // Any text is tried, whatever its length, and counts.
  const char* wrong[] = {"1", "0000", "a much longer wrong text than a pin", "2469"};
  // Five tries are allowed, so the first wrong one leaves 4 and the fourth leaves 1. The right PIN
  // below is then the fifth attempt and must still work.
  int left = 4;
  for (const char* pin : wrong) {
    SCOPED_TRACE(pin);
    EXPECT_EQ(call("app_unlock_pin", {{"pin", pin}}).error(),
              "That PIN isn't right. " + std::to_string(left--) + " tries left.");
  }
  EXPECT_EQ(security()["locked"], true);
  auto right = call("app_unlock_pin", {{"pin", "2468"}});
  ASSERT_TRUE(right.ok) << right.body;
  EXPECT_EQ(right.json()["locked"], false);
  EXPECT_EQ(data_key(), stored_adk()) << "the PIN gives back the app data key";
  // The app is already unlocked here, and a wrong PIN counts all the same.
  EXPECT_EQ(call("app_unlock_pin", {{"pin", "0000"}}).error(), "That PIN isn't right. 4 tries left.")
      << "a right PIN resets the count";

  // Locking does not reset the count: the wrong try above left 4, so the loop goes on at 3.
  ASSERT_TRUE(call("app_lock").ok);
  for (int n = 3; n >= 1; --n)
    EXPECT_EQ(call("app_unlock_pin", {{"pin", "0000"}}).error(),
              "That PIN isn't right. " + std::to_string(n) + " tries left.");
  EXPECT_EQ(call("app_unlock_pin", {{"pin", "0000"}}).error(),
            "Too many wrong PINs. Use your master password.")
      << "the fifth wrong attempt since the last right one";
  EXPECT_EQ(security()["pinSet"], false);
  EXPECT_EQ(security()["locked"], true);
  // The right PIN no longer helps once the record is gone; only the password does.
  EXPECT_EQ(call("app_unlock_pin", {{"pin", "2468"}}).error(),
            "Quick unlock isn't set up. Use your master password.");
  EXPECT_TRUE(call("app_unlock", {{"password", kPassword}}).ok);
}

TEST_F(Pin, AMasterPasswordUnlockResetsTheWrongPinCount) {
  setup_vault();
  ASSERT_TRUE(configure({{"enabled", true}}).ok);
  ASSERT_TRUE(call("pin_set", {{"password", kPassword}, {"pin", "2468"}}).ok);
  ASSERT_TRUE(call("app_lock").ok);
  // Uses up all but the last try, so that without a reset the next wrong PIN would remove the
  // record.
  for (int n = 4; n >= 1; --n)
    ASSERT_EQ(call("app_unlock_pin", {{"pin", "0000"}}).error(),
              "That PIN isn't right. " + std::to_string(n) + " tries left.");
  ASSERT_TRUE(call("app_unlock", {{"password", kPassword}}).ok);
  ASSERT_TRUE(call("app_lock").ok);
  // 4 tries left means that the count began again at zero after the password unlock.
  EXPECT_EQ(call("app_unlock_pin", {{"pin", "0000"}}).error(), "That PIN isn't right. 4 tries left.");
  EXPECT_TRUE(call("app_unlock_pin", {{"pin", "2468"}}).ok) << "the record survived";
}

// The lock was never configured here, so there is no app data key and the record holds the lockbox
// key alone.
TEST_F(Pin, RecordWithoutAppDataKeyOpensTheAppAndTheLockbox) {
  setup_vault();
  ASSERT_TRUE(call("pin_set", {{"password", kPassword}, {"pin", "9999"}}).ok);
  // Sealing adds 40 bytes to the plaintext, so one 32-byte key gives 72.
  EXPECT_EQ(vesk::testing::security(t->state()).lock()->pin->sealed_keys.size(), 32u + 40u) << "the lockbox key alone";
  // Locking the lockbox drops its key, so a key held after the PIN unlock can only have come from
  // the record.
  ASSERT_TRUE(call("vault_lock").ok);
  ASSERT_FALSE(held_key());
  auto reply = call("app_unlock_pin", {{"pin", "9999"}});
  ASSERT_TRUE(reply.ok) << reply.body;
  EXPECT_EQ(reply.json()["locked"], false);
  EXPECT_TRUE(held_key()) << "unlockLockbox is on by default";
  EXPECT_FALSE(data_key()) << "no data key to give";

  // This change is made without a password. The same PIN then unlocks the app but leaves the
  // lockbox closed.
  ASSERT_TRUE(configure({{"unlockLockbox", false}}, std::nullopt).ok);
  ASSERT_TRUE(call("vault_lock").ok);
  ASSERT_TRUE(call("app_unlock_pin", {{"pin", "9999"}}).ok);
  EXPECT_FALSE(held_key());
}

// The PIN is set before encryption creates the app data key. Keeping that record would let the PIN
// unlock an app whose items it could not open, so the record has to go.
TEST_F(Pin, RecordMadeBeforeTheAppDataKeyIsDroppedWhenTheKeyIsMade) {
  setup_vault();
  create({{"kind", "note"}, {"title", "Kept readable"}});
  ASSERT_TRUE(call("pin_set", {{"password", kPassword}, {"pin", "1357"}}).ok);
  auto on = configure({{"enabled", true}, {"encryptData", true}});
  ASSERT_TRUE(on.ok) << on.body;
  EXPECT_EQ(on.json()["pinSet"], false) << "the record could not hold the new data key";
  ASSERT_TRUE(call("app_lock").ok);
  EXPECT_EQ(call("app_unlock_pin", {{"pin", "1357"}}).error(),
            "Quick unlock isn't set up. Use your master password.");
  EXPECT_EQ(security()["locked"], true);

  // A PIN set now holds the key, and opens the items.
  ASSERT_TRUE(call("app_unlock", {{"password", kPassword}}).ok);
  ASSERT_TRUE(call("pin_set", {{"password", kPassword}, {"pin", "1357"}}).ok);
  // Both keys are packed now: 64 bytes and 40 of sealing make 104.
  EXPECT_EQ(vesk::testing::security(t->state()).lock()->pin->sealed_keys.size(), 64u + 40u);
  ASSERT_TRUE(call("app_lock").ok);
  ASSERT_TRUE(call("app_unlock_pin", {{"pin", "1357"}}).ok);
  // Listing the title shows that the data key from the PIN record really opens the sealed rows.
  auto items = call("items_list");
  ASSERT_TRUE(items.ok) << items.body;
  EXPECT_NE(items.body.find("Kept readable"), std::string::npos);

  // A lock that already has a data key keeps the PIN when it is turned on again.
  ASSERT_TRUE(configure({{"unlockLockbox", false}}, std::nullopt).ok);
  // The PIN survives this change because the data key stays the same.
  EXPECT_EQ(security()["pinSet"], true);
  ASSERT_TRUE(configure({{"enabled", false}}).ok);
  EXPECT_EQ(security()["pinSet"], false) << "turning the lock off drops the PIN";
}

TEST_F(Pin, ClearRemovesTheRecord) {
  setup_vault();
  EXPECT_EQ(call("pin_clear").json()["pinSet"], false) << "no record is fine";
  ASSERT_TRUE(call("pin_set", {{"password", kPassword}, {"pin", "1111"}}).ok);
  EXPECT_EQ(call("pin_clear").json()["pinSet"], false);
  EXPECT_EQ(call("app_unlock_pin", {{"pin", "1111"}}).error(),
            "Quick unlock isn't set up. Use your master password.");
}

// The seal opens, so the PIN was right and the count goes back from 3 to 0. What it held is 31
// bytes, too short for even one 32-byte key, so the result is "damaged" and not a wrong PIN.
TEST_F(Pin, DamagedRecordKeepsItsCountReset) {
  setup_vault();
  // The key must be derived with the same salt the record carries, or the seal would not open and
  // the try would count as wrong.
  const util::SecureBytes salt(16);
  auto key = pin_key("4321", salt.span()).value();
  const std::uint8_t short_plain[31] = {};
  core::PinRecord record;
  record.salt.assign(16, 0);
  record.sealed_keys = crypto::seal(key.span(), crypto::as_bytes("vesk.pin"), short_plain).value();
  record.tries = 3;
  // Planted directly in the state, since pin_set cannot make a record of this length.
  vesk::testing::security(t->state()).lock()->pin = record;
  EXPECT_EQ(call("app_unlock_pin", {{"pin", "4321"}}).error(), "Quick unlock is damaged.");
  auto security = vesk::testing::security(t->state()).lock();
  ASSERT_TRUE(security->pin) << "the record stays";
  EXPECT_EQ(security->pin->tries, 0u);
}

}  // namespace
}  // namespace vesk::lockbox
