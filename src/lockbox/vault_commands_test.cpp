/*
 * Drives the lockbox commands through the app's dispatcher and then looks at three things: the
 * reply, the key held in memory and the rows of the meta table. The tests follow a record through
 * setup, lock, unlock and password change, then through old, damaged and half-stored records, idle
 * locking and two setups at once. Comparing the held key and the stored salt before and after a
 * command shows whether it really kept or replaced them. The last test leaves the fixture and uses
 * the real derivation cost.
 */
#include "lockbox/vault_commands.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "crypto/seal.hpp"
#include "lockbox/check_phrases.hpp"
#include "lockbox/vault_fixture.hpp"
#include "lockbox/vault_record.hpp"

namespace vesk::lockbox {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Vault = testing::VaultApp;

// A locked lockbox has no idle time running, so remainingMs is null and not 0.
const json kLocked = {{"initialized", true}, {"unlocked", false}, {"remainingMs", nullptr}};
// 10 minutes are 10 * 60 * 1000 = 600000 ms, the whole idle time, because the fake clock stands
// still between commands.
const json kOpen = {
    {"initialized", true}, {"unlocked", true}, {"remainingMs", 600000}};  // autoLockMinutes 10

TEST_F(Vault, FreshDatabaseHasNoLockbox) {
  EXPECT_EQ(call("vault_status").body, R"({"initialized":false,"unlocked":false,"remainingMs":null})");
  EXPECT_EQ(call("vault_unlock", {{"password", "anything at all"}}).error(), "Set a master password first.");
  EXPECT_EQ(
      call("vault_change_password", {{"current", "anything at all"}, {"next", "something new"}}).error(),
      "Set a master password first.");
  // Locking needs no record: it succeeds and reports that nothing is set up.
  EXPECT_EQ(call("vault_lock").json(),
            (json{{"initialized", false}, {"unlocked", false}, {"remainingMs", nullptr}}));
}

TEST_F(Vault, SetupLockUnlock) {
  // Seven characters, one below the minimum.
  EXPECT_EQ(call("vault_setup", {{"password", "seven77"}}).error(),
            "Use at least 8 characters for the master password.");
  EXPECT_EQ(status()["initialized"], false);
  // Eight characters, sixteen bytes: characters are counted.
  const std::string password = "\xc3\xa4\xc3\xa4\xc3\xa9\xc3\xa9\xc3\xb6\xc3\xb6\xc3\xbc\xc3\xbc";
  auto setup = call("vault_setup", {{"password", password}});
  ASSERT_TRUE(setup.ok) << setup.body;
  EXPECT_EQ(setup.body, R"({"initialized":true,"unlocked":true,"remainingMs":600000})");
  // Kept as a copy to compare with the key that later unlocks bring back.
  const auto dek = held_key();
  ASSERT_TRUE(dek);
  EXPECT_EQ(dek->size(), 32u);

  // This password is too short as well, so the message shows that the existing record is tested
  // first.
  EXPECT_EQ(call("vault_setup", {{"password", "short"}}).error(),
            "The lockbox already has a master password.");
  EXPECT_EQ(call("vault_setup", {{"password", password}}).error(),
            "The lockbox already has a master password.");

  EXPECT_EQ(call("vault_lock").json(), kLocked);
  EXPECT_FALSE(held_key());
  EXPECT_EQ(call("vault_lock").json(), kLocked) << "locking a locked lockbox changes nothing";
  EXPECT_TRUE(t->fake.shell.events().empty()) << "vault_lock sends no event";

  // Tried once while locked and again below while unlocked: neither attempt may change the state.
  EXPECT_EQ(call("vault_unlock", {{"password", "not the password"}}).error(),
            "That isn't the master password.");
  EXPECT_EQ(status(), kLocked);
  EXPECT_EQ(call("vault_unlock", {{"password", password}}).json(), kOpen);
  EXPECT_EQ(held_key(), dek) << "unlock gives back the lockbox key made at setup";
  EXPECT_EQ(call("vault_unlock", {{"password", "not the password"}}).error(),
            "That isn't the master password.");
  EXPECT_EQ(status(), kOpen) << "a wrong password leaves an unlocked lockbox unlocked";
}

TEST_F(Vault, ChangePasswordKeepsTheKeysAndChecksCurrentFirst) {
  ASSERT_TRUE(call("vault_setup", {{"password", "first password"}}).ok);
  const auto dek = held_key();
  // New key material comes with a new salt, so this row shows whether a change was stored.
  const auto old_salt = meta("vault.salt");
  EXPECT_FALSE(meta("app.adk"));

  // Both arguments are bad, and the error must name the current password. Testing the length first
  // would give the other message.
  EXPECT_EQ(call("vault_change_password", {{"current", "wrong password"}, {"next", "short"}}).error(),
            "That isn't the master password.");
  EXPECT_EQ(call("vault_change_password", {{"current", "first password"}, {"next", "short"}}).error(),
            "Use at least 8 characters for the master password.");
  EXPECT_EQ(meta("vault.salt"), old_salt) << "failed changes store nothing";

  // Locked on purpose: the change works from the password alone and leaves the lockbox open.
  ASSERT_TRUE(call("vault_lock").ok);
  auto changed = call("vault_change_password", {{"current", "first password"}, {"next", "second password"}});
  ASSERT_TRUE(changed.ok) << changed.body;
  EXPECT_EQ(changed.json(), kOpen);
  // Only the wrapping changes with the password; the key that seals the secrets stays the same.
  EXPECT_EQ(held_key(), dek);
  EXPECT_NE(meta("vault.salt"), old_salt);
  EXPECT_FALSE(meta("app.adk")) << "no app data key, no row";

  ASSERT_TRUE(call("vault_lock").ok);
  EXPECT_EQ(call("vault_unlock", {{"password", "first password"}}).error(),
            "That isn't the master password.");
  ASSERT_TRUE(call("vault_unlock", {{"password", "second password"}}).ok);
  EXPECT_EQ(held_key(), dek);

  // The same password again still gets a new salt.
  const auto salt = meta("vault.salt");
  ASSERT_TRUE(
      call("vault_change_password", {{"current", "second password"}, {"next", "second password"}}).ok);
  EXPECT_NE(meta("vault.salt"), salt);
}

TEST_F(Vault, ChangePasswordReSealsTheAppDataKeyAndLeavesItsCheck) {
  ASSERT_TRUE(call("vault_setup", {{"password", "first password"}}).ok);
  // What turning the app lock on leaves behind: the ADK under the KEK and its check under the ADK.
  auto record = [&] {
    // The guard ends with the lambda, so the db mutex is free again before the next command needs
    // it.
    auto db = t->db().lock();
    return *load_vault_record(*db).value();
  }();
  auto keys = unlock_vault_record(record, "first password");
  ASSERT_TRUE(keys);
  const util::SecureBytes adk(std::vector<std::uint8_t>(32, 0xAD));
  // Sealed with the KEK from the current password, so the password change has to open this row and
  // seal it again under the new KEK.
  set_meta("app.adk", *crypto::seal(keys->kek.span(), crypto::as_bytes(kDataKeyAd), adk.span()));
  // The check is sealed with the ADK and not with the KEK. As the ADK survives a password change,
  // this row stays valid and must not be rewritten.
  const auto check = *crypto::seal(adk.span(), crypto::as_bytes(kDataKeyCheckAd), crypto::as_bytes(kDataKeyCheckPhrase));
  set_meta("app.adk.check", check);

  ASSERT_TRUE(call("vault_change_password", {{"current", "first password"}, {"next", "second password"}}).ok);
  auto next_record = [&] {
    auto db = t->db().lock();
    return *load_vault_record(*db).value();
  }();
  // Opens the new record directly, because the commands do not hand out the app data key.
  auto next_keys = unlock_vault_record(next_record, "second password");
  ASSERT_TRUE(next_keys) << next_keys.error().text();
  ASSERT_TRUE(next_keys->adk);
  EXPECT_EQ(*next_keys->adk, adk);
  EXPECT_EQ(next_keys->dek, keys->dek);
  EXPECT_EQ(meta("app.adk.check"), check);
}

TEST_F(Vault, RecordWithoutLockboxKeyUsesTheKekAndGetsOneOnChange) {
  // An old record: salt, kdf and check only; the KEK itself seals the secrets.
  const std::vector<std::uint8_t> salt(16, 0x5A);
  // A small cost keeps the derivation quick: 8 KiB is the least memory Argon2 takes for one lane.
  const crypto::KdfParams kdf{8, 1, 1};
  auto kek = crypto::derive_key(crypto::as_bytes("old master password"), salt, kdf);
  ASSERT_TRUE(kek);
  set_meta("vault.salt", salt);
  set_meta("vault.kdf", crypto::as_bytes(crypto::kdf_params_to_json(kdf)));
  // The check is a known phrase sealed with the KEK. If a password's key opens it, the password is
  // right.
  set_meta("vault.check", *crypto::seal(kek->span(), crypto::as_bytes(kLockboxCheckAd), crypto::as_bytes(kLockboxCheckPhrase)));
  // Stands for a secret saved long before the change, with its id as the associated data; it must
  // still open at the end.
  const auto secret =
      *crypto::seal(kek->span(), crypto::as_bytes("0123456789abcdef0123456789abcdef"), crypto::as_bytes("{\"title\":\"x\"}"));

  ASSERT_TRUE(call("vault_unlock", {{"password", "old master password"}}).ok);
  // Without a vault.dek row the KEK itself serves as the lockbox key.
  EXPECT_EQ(held_key(), *kek);
  ASSERT_TRUE(
      call("vault_change_password", {{"current", "old master password"}, {"next", "new master password"}})
          .ok);
  // The change writes the missing row. It has to hold the old KEK's value, because a fresh key
  // would leave the existing secrets sealed under a key that is gone.
  EXPECT_TRUE(meta("vault.dek"));
  ASSERT_TRUE(call("vault_lock").ok);
  ASSERT_TRUE(call("vault_unlock", {{"password", "new master password"}}).ok);
  auto key = held_key();
  ASSERT_TRUE(key);
  EXPECT_TRUE(crypto::open_sealed(key->span(), crypto::as_bytes("0123456789abcdef0123456789abcdef"), secret))
      << "old secrets still open";
}

TEST_F(Vault, DamagedRecordsGiveTheirMessages) {
  ASSERT_TRUE(call("vault_setup", {{"password", "good password"}}).ok);
  ASSERT_TRUE(call("vault_lock").ok);
  auto record = [&] {
    auto db = t->db().lock();
    return *load_vault_record(*db).value();
  }();
  // Derives the same KEK as the record, so the test can plant rows that get past the password
  // check and fail only later.
  auto kek = crypto::derive_key(crypto::as_bytes("good password"), record.salt, record.kdf).value();
  const auto good_dek = *meta("vault.dek");

  // Opens correctly but holds 31 bytes where a key needs 32, which has its own message.
  set_meta("vault.dek", *crypto::seal(kek.span(), crypto::as_bytes(kLockboxKeyAd), std::vector<std::uint8_t>(31, 1)));
  EXPECT_EQ(call("vault_unlock", {{"password", "good password"}}).error(), "A stored key is damaged.");
  // Too short to be a sealed value at all, so it fails before any decryption.
  set_meta("vault.dek", std::vector<std::uint8_t>(20, 1));
  EXPECT_EQ(call("vault_unlock", {{"password", "good password"}}).error(), "This secret is damaged.");
  // Right key and right length but other associated data: a value sealed for one purpose must not
  // open as another.
  set_meta("vault.dek", *crypto::seal(kek.span(), crypto::as_bytes("vesk.data.adk"), std::vector<std::uint8_t>(32, 1)));
  EXPECT_EQ(call("vault_unlock", {{"password", "good password"}}).error(),
            "This secret could not be opened.");
  // The good row goes back first, so the next failure can come only from app.adk.
  set_meta("vault.dek", good_dek);
  // Long enough to be tried, but it does not authenticate. A bad app data key stops the unlock
  // even though the lockbox key itself is fine.
  set_meta("app.adk", std::vector<std::uint8_t>(50, 1));
  EXPECT_EQ(call("vault_unlock", {{"password", "good password"}}).error(),
            "This secret could not be opened.");
  exec("DELETE FROM meta WHERE key = 'app.adk'");
  EXPECT_FALSE(held_key()) << "no failure unlocked anything";

  set_meta("vault.kdf", crypto::as_bytes("m=8"));
  auto bad_kdf = call("vault_unlock", {{"password", "good password"}});
  EXPECT_TRUE(bad_kdf.error().starts_with("Bad data: ")) << bad_kdf.body;
  // Valid JSON with one cost missing: the error names the field, and no default is filled in.
  set_meta("vault.kdf", crypto::as_bytes(R"({"m":8,"t":1})"));
  EXPECT_EQ(call("vault_unlock", {{"password", "good password"}}).error(), "Bad data: missing field `p`");
  // A restored database may ask for any cost: beyond the bounds is refused before any work.
  for (const char* costly : {R"({"m":8,"t":4294967295,"p":1})", R"({"m":1048577,"t":1,"p":1})",
                             R"({"m":8,"t":1,"p":17})", R"([8,17,1])"}) {
    // Each row goes too far in one cost only. 1048577 is 2^20 + 1, and the last row writes the
    // costs as an array, so the bounds hold for that spelling too.
    SCOPED_TRACE(costly);
    set_meta("vault.kdf", crypto::as_bytes(costly));
    EXPECT_EQ(call("vault_unlock", {{"password", "good password"}}).error(),
              "Bad data: key-derivation parameters beyond the allowed cost");
  }
  // These are the costs the record was made with, so the password opens it again; the refusals
  // above left the other rows intact.
  set_meta("vault.kdf", crypto::as_bytes(R"({"m":8,"t":1,"p":1})"));
  ASSERT_TRUE(call("vault_unlock", {{"password", "good password"}}).ok);

  // A salt without its check counts as set up for status and setup, as not set up for unlocking.
  exec("DELETE FROM meta WHERE key = 'vault.check'");
  EXPECT_EQ(status()["initialized"], true);
  EXPECT_EQ(call("vault_setup", {{"password", "another password"}}).error(),
            "The lockbox already has a master password.");
  // Unlocking needs the check to test a password against, while status and setup go by the salt.
  // Setup must refuse here, or it would replace the keys of existing secrets.
  EXPECT_EQ(call("vault_unlock", {{"password", "good password"}}).error(), "Set a master password first.");
}

TEST_F(Vault, FailedStoreRollsEverythingBack) {
  // The trigger makes the insert of one row fail in the middle of the setup. The salt and the
  // check must be missing afterwards as well, so the rows have to be stored in one transaction.
  exec(
      "CREATE TRIGGER refuse_dek BEFORE INSERT ON meta WHEN NEW.key = 'vault.dek' "
      "BEGIN SELECT RAISE(ABORT, 'no room for the key'); END");
  auto setup = call("vault_setup", {{"password", "good password"}});
  EXPECT_EQ(setup.error(), "Database error: no room for the key");
  EXPECT_FALSE(meta("vault.salt"));
  EXPECT_FALSE(meta("vault.check"));
  // The key is handed to the lockbox only after a successful store, so a failed setup leaves it
  // locked.
  EXPECT_FALSE(held_key());
  exec("DROP TRIGGER refuse_dek");

  ASSERT_TRUE(call("vault_setup", {{"password", "good password"}}).ok);
  const auto salt = meta("vault.salt");
  // This one watches updates, because a password change replaces rows that already exist. A partly
  // stored change would be worse than a failed setup: a new salt with the old sealed key would fit
  // neither password.
  exec(
      "CREATE TRIGGER refuse_change BEFORE UPDATE ON meta WHEN NEW.key = 'vault.dek' "
      "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
  EXPECT_EQ(
      call("vault_change_password", {{"current", "good password"}, {"next", "better password"}}).error(),
      "Database error: disk is full");
  EXPECT_EQ(meta("vault.salt"), salt);
  ASSERT_TRUE(call("vault_lock").ok);
  EXPECT_TRUE(call("vault_unlock", {{"password", "good password"}}).ok) << "the old password still opens";
}

TEST_F(Vault, LocksItselfStrictlyAfterItsIdleTime) {
  auto set_auto_lock_minutes = [&](unsigned minutes) {
    // Reads the settings whole and changes one field, so the others are sent back as they were.
    json settings = call("settings_get").json();
    settings["autoLockMinutes"] = minutes;
    json args = json::object();
    args["settings"] = settings;
    auto r = call("settings_set", args);
    // A failed ASSERT returns only from this lambda; the test itself goes on.
    ASSERT_TRUE(r.ok) << r.body;
  };
  set_auto_lock_minutes(1);
  ASSERT_TRUE(call("vault_setup", {{"password", "good password"}}).ok);
  EXPECT_EQ(status()["remainingMs"], 60000);
  // 60000 - 59999 leaves 1 ms.
  t->fake.clock.advance(59'999ms);
  EXPECT_EQ(status()["remainingMs"], 1);
  t->fake.clock.advance(1ms);
  EXPECT_EQ(status(), (json{{"initialized", true}, {"unlocked", true}, {"remainingMs", 0}}))
      << "exactly at the limit";
  // Emptied here so that the count below covers only the automatic lock.
  t->fake.shell.clear_events();
  // Less than a millisecond past the limit. Idle time compared in whole milliseconds would still
  // be 60000 here, and the lockbox would stay open.
  t->fake.clock.set(t->fake.clock.now() + 100ns);
  EXPECT_EQ(status(), kLocked);
  EXPECT_FALSE(held_key());
  auto events = t->fake.shell.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event, "vesk://vault-locked");

  // The status reader's own idle check, without the dispatcher's.
  ASSERT_TRUE(call("vault_unlock", {{"password", "good password"}}).ok);
  t->fake.clock.advance(60'500ms);
  // Called directly, so no dispatcher has looked at the clock beforehand and vault_status_of must
  // notice the 60.5 seconds by itself.
  auto direct = vault_status_of(t->state(), t->fake.clock);
  ASSERT_TRUE(direct);
  EXPECT_FALSE(direct->unlocked);

  // 0 minutes turns idle locking off, so ten days later the lockbox is still open. remainingMs is
  // null here too; only "unlocked" tells this from the locked state.
  set_auto_lock_minutes(0);
  ASSERT_TRUE(call("vault_unlock", {{"password", "good password"}}).ok);
  t->fake.clock.advance(240h);
  EXPECT_EQ(status(), (json{{"initialized", true}, {"unlocked", true}, {"remainingMs", nullptr}}));
}

// Two setups run on their own threads, and either may win. The test therefore asks only that one
// succeeds, and that the stored record belongs to that one.
TEST_F(Vault, RacingSetupsStoreOneRecord) {
  util::SecureString a("first racer password"), b("second racer password");
  Result<core::VaultStatus> ra, rb;
  std::thread first([&] { ra = vault_setup(t->state(), t->fake.clock, a); });
  std::thread second([&] { rb = vault_setup(t->state(), t->fake.clock, b); });
  first.join();
  second.join();
  // Unequal means exactly one success; both succeeding or both failing ends the test here.
  ASSERT_NE(ra.has_value(), rb.has_value());
  EXPECT_EQ((ra ? rb : ra).error().text(), "The lockbox already has a master password.");
  ASSERT_TRUE(call("vault_lock").ok);
  // The winner's password has to open the record, which would fail if rows of both setups had been
  // mixed.
  EXPECT_TRUE(call("vault_unlock", {{"password", ra ? a.str() : b.str()}}).ok);
}

TEST_F(Vault, ArgumentErrors) {
  EXPECT_EQ(
      call("vault_setup", json::object()).error(),
      "invalid args `password` for command `vault_setup`: command vault_setup missing required key password");
  EXPECT_EQ(
      call("vault_unlock", {{"password", 5}}).error(),
      "invalid args `password` for command `vault_unlock`: invalid type: integer `5`, expected a string");
  // A null for a required string is reported as a missing key, unlike the number above, which is a
  // wrong type.
  EXPECT_EQ(call("vault_change_password", {{"current", "x"}, {"next", nullptr}}).error(),
            "invalid args `next` for command `vault_change_password`: command vault_change_password missing "
            "required "
            "key next");
}

// The real master-password parameters, once.
TEST(VaultMasterParams, SetupStoresArgon2idAt64MiB) {
  // Clears the override of the derivation cost, and has to come before the setup that reads it.
  // This test stands outside the fixture for that reason.
  set_master_kdf_params_for_tests(std::nullopt);
  vesk::testing::TestApp t;
  ASSERT_TRUE(t.call("vault_setup", {{"password", "correct horse"}}).ok);
  // The guard is held to the end, so from here on the test may read rows but must not call a
  // command that needs the database.
  auto db = t.db().lock();
  auto kdf = core::meta_get(*db, "vault.kdf").value();
  ASSERT_TRUE(kdf);
  // m counts KiB, so 65536 is 64 MiB. The text is compared as stored, which fixes the order of its
  // keys.
  EXPECT_EQ(std::string(kdf->begin(), kdf->end()), R"({"m":65536,"t":3,"p":1})");
  EXPECT_EQ(core::meta_get(*db, "vault.salt").value()->size(), 16u);
  auto record = load_vault_record(*db).value();
  EXPECT_TRUE(unlock_vault_record(*record, "correct horse"));
}

}  // namespace
}  // namespace vesk::lockbox
