/*
 * Runs security_configure on a test app with an SQLite database and fake keychain and windows. The
 * tests look past the reply at raw rows, meta entries, the text index, the database files and the
 * keychain entry, since a change could report success and still leave something behind. Failures
 * come from SQL triggers and injected keychain errors, and the outcome is compared with a snapshot
 * taken just before.
 */
#include "lockbox/security_configure.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>

#include "lockbox/app_lock_fixture.hpp"
#include "lockbox/device_key.hpp"
#include "lockbox/keychain.hpp"
#include "store/item_payload.hpp"
#include "testing/key_state.hpp"

namespace vesk::lockbox {
namespace {

using nlohmann::json;
using testing::kPassword;
using Configure = testing::AppLockApp;

bool holds(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

// Looks into the fake keychain directly; empty when there is no entry.
std::optional<std::string> credential(vesk::testing::TestApp& app) {
  return app.fake.credentials.peek(kKeychainService, kAppDataKeyUser);
}

TEST_F(Configure, UnprotectedChangesNeedNoPasswordAndReachEveryWindow) {
  // An added window, so the protection check further down covers more than whatever the app opened
  // itself.
  platform::WindowOptions sticky;
  sticky.label = "sticky-0123";
  ASSERT_TRUE(t->fake.shell.create_window(sticky));

  // The explicit nullopt sends no password. Calls that leave the argument out send the right one.
  auto idle = configure({{"idleMinutes", 5}, {"lockOnHide", true}}, std::nullopt);
  ASSERT_TRUE(idle.ok) << idle.body;
  EXPECT_EQ(idle.json()["config"]["idleMinutes"], 5);
  // encryptData is forced off with the lock off, so asking for it is no protected change.
  auto forced = configure({{"encryptData", true}, {"rememberDevice", true}}, std::nullopt);
  ASSERT_TRUE(forced.ok) << forced.body;
  // Compared as exact text, which fixes the field order too. The 5 minutes and lockOnHide come
  // from the earlier change: naming other fields in a later one keeps them.
  const std::string stored = R"({"enabled":false,"idleMinutes":5,"lockOnHide":true,"lockOnSleep":true,)"
                             R"("unlockLockbox":true,"encryptData":false,"rememberDevice":false,)"
                             R"("contentProtection":false,"blurInactive":false})";
  auto meta_text = meta("security").value();
  EXPECT_EQ(std::string(meta_text.begin(), meta_text.end()), stored);

  // On and then off, so a value that is never applied fails the test, and so does one that sticks.
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    ASSERT_TRUE(configure({{"contentProtection", on}}, std::nullopt).ok);
    for (const auto& label : t->fake.shell.window_labels())
      EXPECT_EQ(t->fake.shell.window(label)->content_protection, on) << label;
  }
}

TEST_F(Configure, ProtectedChangesAskForTheMasterPassword) {
  // Before a lockbox exists there is no master password to check against, so even a change that
  // carries one fails.
  EXPECT_EQ(configure({{"enabled", true}}).error(), "Set a master password in the lockbox first.");
  setup_vault();
  const json before = security();
  EXPECT_EQ(configure({{"enabled", true}}, std::nullopt).error(),
            "Enter your master password to change this.");
  // A JSON null counts as no password, the same as leaving the argument out.
  EXPECT_EQ(call("security_configure", {{"config", {{"enabled", true}}}, {"password", nullptr}}).error(),
            "Enter your master password to change this.");
  EXPECT_EQ(configure({{"enabled", true}}, "").error(), "That isn't the master password.")
      << "an empty password is a password";
  EXPECT_EQ(configure({{"enabled", true}}, "wrong password").error(), "That isn't the master password.");
  // The number 1 is not taken for true; the arguments are refused before any password is looked
  // at.
  EXPECT_EQ(call("security_configure", {{"config", {{"enabled", 1}}}}).error(),
            "invalid args `config` for command `security_configure`: invalid type: integer `1`, expected a "
            "boolean");
  EXPECT_EQ(security(), before);
  // The data key is made only after the password has been verified, so refused attempts leave none
  // stored.
  EXPECT_FALSE(meta("app.adk"));
}

TEST_F(Configure, EncryptionSealsEveryRowAndLeavesNoPlaintextBehind) {
  setup_vault();
  // Made-up words, so that a hit in the database files can only come from these items.
  const std::string note =
      create({{"kind", "note"}, {"title", "Qjwombat harbour"}, {"body", "Qjmarmalade tin"}});
  const std::string binned =
      create({{"kind", "project"}, {"title", "Qjparsnip field"}, {"body", "Qjturnip"}});
  // A binned item is still a row with text in it, so it has to be sealed like the others.
  ASSERT_TRUE(call("item_delete", {{"id", binned}}).ok);
  const std::string secret = create({{"kind", "secret"}, {"title", "Mail"}, {"data", {{"password", "pw"}}}});
  // Snapshots for two later checks: the secret's sealed bytes must not change, and neither must
  // the note's time stamp.
  const auto secret_before = row(secret);
  const auto note_before = row(note);
  const std::vector<std::string> words = {"Qjwombat", "harbour", "Qjmarmalade", "Qjparsnip", "Qjturnip"};

  auto on = configure({{"enabled", true}, {"encryptData", true}});
  ASSERT_TRUE(on.ok) << on.body;
  for (const auto& r : rows()) {
    SCOPED_TRACE(r.id);
    ASSERT_TRUE(r.sealed);
    if (r.kind == "secret") {
      EXPECT_EQ(r.sealed, secret_before.sealed) << "secrets are never re-sealed";
      continue;
    }
    EXPECT_EQ(r.title, "");
    EXPECT_EQ(r.body, "");
  }
  // This FTS5 table has one row for each indexed entry, so zero means the index is empty.
  EXPECT_EQ(scalar("SELECT count(*) FROM items_fts_docsize"), 0) << "sealed rows leave the index";
  // Sealing is not an edit: the item must not look recently changed because of it.
  EXPECT_EQ(row(note).updated_at, note_before.updated_at);

  // Neither the file nor its log keeps a title, a body or an index term in the clear. Index terms
  // are stored lower-cased and may share a prefix with the term before them, so look for tails.
  const std::string files = file_bytes("") + file_bytes("-wal");
  for (const auto& word : words) {
    SCOPED_TRACE(word);
    std::string lower = word;
    // The cast matters because tolower is undefined for negative char values.
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_FALSE(holds(files, word));
    // Example: "qjwombat" can be stored as "qj" shared with the term before it plus "wombat", so a
    // search for the whole word would miss it. Dropping two letters searches for "wombat".
    EXPECT_FALSE(holds(files, lower.substr(2)));
  }
  EXPECT_TRUE(file_bytes("-wal").empty()) << "the log is emptied after the scrub";

  // While the app is unlocked the sealing doesn't show: the commands still return clear titles,
  // binned items included.
  auto listed = call("items_list");
  EXPECT_TRUE(holds(listed.body, "Qjwombat harbour")) << listed.body;
  EXPECT_TRUE(holds(call("bin_list").body, "Qjparsnip field"));

  // Only the encryption goes off here. The lock stays on, as the next check confirms.
  auto off = configure({{"encryptData", false}});
  ASSERT_TRUE(off.ok) << off.body;
  EXPECT_EQ(off.json()["config"]["enabled"], true);
  for (const auto& r : rows()) {
    SCOPED_TRACE(r.id);
    // The secret must still be sealed and every other row must be clear again.
    EXPECT_EQ(r.sealed.has_value(), r.kind == "secret");
  }
  EXPECT_EQ(row(note).title, "Qjwombat harbour");
  EXPECT_EQ(row(note).body, "Qjmarmalade tin");
  EXPECT_EQ(row(note).updated_at, note_before.updated_at);
  // Opened rows go back into the index, so the note can be found by its words again.
  EXPECT_EQ(scalar("SELECT count(*) FROM items_fts WHERE items_fts MATCH 'qjwombat'"), 1) << "re-indexed";
  EXPECT_EQ(scalar("SELECT count(*) FROM items_fts WHERE items_fts MATCH 'qjparsnip'"), 0)
      << "binned: no entry";
}

TEST_F(Configure, LockOffOpensEveryItemAndOnAgainReusesTheKey) {
  setup_vault();
  const std::string note = create({{"kind", "note"}, {"title", "Round trip"}});
  ASSERT_TRUE(configure({{"enabled", true}, {"encryptData", true}}).ok);
  // The stored key and its check value are kept as raw bytes, to show later that neither was
  // rewritten.
  const auto adk = meta("app.adk");
  const auto check = meta("app.adk.check");
  ASSERT_TRUE(adk && check);
  EXPECT_EQ(data_key(), stored_adk());

  // Asks only for the lock to go off; the encryption has to follow by itself and open the rows.
  auto off = configure({{"enabled", false}});
  ASSERT_TRUE(off.ok) << off.body;
  EXPECT_EQ(off.json()["config"]["encryptData"], false);
  EXPECT_FALSE(row(note).sealed);
  EXPECT_EQ(row(note).title, "Round trip");
  EXPECT_FALSE(data_key()) << "no data key while the lock is off";

  ASSERT_TRUE(configure({{"enabled", true}}).ok);
  // Identical bytes mean the old key was taken up again. A new one would have been written as
  // different bytes.
  EXPECT_EQ(meta("app.adk"), adk);
  EXPECT_EQ(meta("app.adk.check"), check) << "the check is not rewritten";
  EXPECT_EQ(data_key(), stored_adk());
}

// With no app lock there is nothing to be locked out of: turning the lock off while the app is
// locked (the idle lock may strike during the command) leaves it unlocked.
TEST_F(Configure, LockOffLeavesTheAppUnlocked) {
  setup_vault();
  ASSERT_TRUE(configure({{"enabled", true}}).ok);
  // Each lock() is a temporary that lets go at the end of its statement. Keeping one would block
  // security_configure, which needs the same mutex.
  core::LockConfig next = vesk::testing::security(t->state()).lock()->config;
  next.enabled = false;
  // Set by hand after the configuration was read, as if the idle lock struck in mid-command. The
  // call below goes straight to the function, past the command layer.
  vesk::testing::security(t->state()).lock()->locked = true;
  const util::SecureString password(kPassword);
  auto status = security_configure(*t->app, next, &password);
  ASSERT_TRUE(status) << status.error().text();
  EXPECT_FALSE(vesk::testing::security(t->state()).lock()->locked);
  EXPECT_EQ(security()["locked"], false);
  EXPECT_EQ(security()["config"]["enabled"], false);
}

TEST_F(Configure, LockOffWithoutAStoredKeyChangesNothing) {
  setup_vault();
  const std::string note = create({{"kind", "note"}, {"title", "Stays sealed"}});
  ASSERT_TRUE(configure({{"enabled", true}, {"encryptData", true}}).ok);
  // The password still verifies but yields no data key, and a lock going off makes no new one. The
  // sealed note can't be opened, so the change has to fail as a whole.
  exec("DELETE FROM meta WHERE key = 'app.adk'");
  const auto stored = meta("security");
  const auto sealed = row(note).sealed;
  EXPECT_EQ(configure({{"enabled", false}}).error(), "No app key to open your data with.");
  // The failed change left the sealed bytes alone; clearing the configuration anyway would have
  // left a sealed row in an app that thinks it holds clear ones.
  EXPECT_EQ(row(note).sealed, sealed);
  EXPECT_EQ(meta("security"), stored);
  EXPECT_EQ(security()["config"]["enabled"], true);
}

TEST_F(Configure, RememberDeviceStoresTheKeyAndForgetsIt) {
  setup_vault();
  auto on = configure({{"enabled", true}, {"rememberDevice", true}});
  ASSERT_TRUE(on.ok) << on.body;
  auto text = credential(*t);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->size(), 44u);
  // The entry decodes to the data key itself, which is what lets the device open the app without
  // the password.
  EXPECT_EQ(decode_device_key(*text), stored_adk());

  ASSERT_TRUE(configure({{"rememberDevice", false}}).ok);
  EXPECT_FALSE(credential(*t));

  // An entry already gone counts as forgotten.
  ASSERT_TRUE(configure({{"rememberDevice", true}}).ok);
  // Removed without the app knowing, so the configuration still says the device is remembered when
  // the next call tries to forget it.
  ASSERT_TRUE(t->fake.credentials.remove(kKeychainService, kAppDataKeyUser));
  auto off = configure({{"rememberDevice", false}});
  ASSERT_TRUE(off.ok) << off.body;
  EXPECT_EQ(off.json()["config"]["rememberDevice"], false);
}

// Every failure leaves the items, "security" and the state as they were; a credential stored by
// the call is removed again, a new app data key stays stored.
TEST_F(Configure, FailuresRollBackEverything) {
  using Arrange = std::function<void(testing::AppLockApp&)>;
  // Starting states: the lock off, the lock with encryption and a remembered device, and the lock
  // with encryption only.
  const Arrange lock_off = [](testing::AppLockApp&) {};
  const Arrange remembered = [](testing::AppLockApp& f) {
    ASSERT_TRUE(f.configure({{"enabled", true}, {"encryptData", true}, {"rememberDevice", true}}).ok);
  };
  const Arrange encrypted = [](testing::AppLockApp& f) {
    ASSERT_TRUE(f.configure({{"enabled", true}, {"encryptData", true}}).ok);
  };
  // Makes writes to a table fail while `when` holds; an empty `when` fails them all. Limiting it
  // to one meta key lets earlier steps succeed: with 'security' as the key, the new data key is
  // still stored and only the configuration write fails.
  const auto trigger = [](const std::string& table, const std::string& when) {
    // Captures by value, because `table` and `when` are references that are gone by the time the
    // returned function runs.
    return [=](testing::AppLockApp& f) {
      // Both events are covered, so the failure strikes whether the row is new or replaced. ABORT
      // undoes the statement and passes on its message, which gives "Database error: injected".
      for (const char* event : {"INSERT", "UPDATE"})
        f.exec(fmt::format(
            "CREATE TRIGGER fail_{0} BEFORE {0} ON {1} {2} BEGIN SELECT RAISE(ABORT, 'injected'); END", event,
            table, when));
    };
  };
  struct Case {
    std::string name;
    Arrange arrange;
    // Runs after the snapshot, so the fault strikes the tested change and not the preparation.
    Arrange inject;
    json change;
    std::string error;
    // True only where the device was remembered beforehand and the keychain refused to remove the
    // entry; an entry added by the failing call must be gone.
    bool credential_after;
    // The data key is stored before the keychain and the rows are touched, so it outlives failures
    // there. It is absent only when storing it fails, and then its check value is absent too.
    bool adk_after;
  } cases[] = {
      {"keychain refuses the key",
       lock_off,
       [](testing::AppLockApp& f) { f.t->fake.credentials.fail_next("set"); },
       {{"enabled", true}, {"encryptData", true}, {"rememberDevice", true}},
       "Couldn't save to the system keychain: Platform secure storage failure: injected",
       false,
       true},
      {"re-sealing fails after the key was remembered",
       lock_off,
       trigger("items", ""),
       {{"enabled", true}, {"encryptData", true}, {"rememberDevice", true}},
       "Database error: injected",
       false,
       true},
      {"writing the configuration fails",
       lock_off,
       trigger("meta", "WHEN NEW.key = 'security'"),
       {{"enabled", true}, {"encryptData", true}},
       "Database error: injected",
       false,
       true},
      {"storing the new app data key fails",
       lock_off,
       trigger("meta", "WHEN NEW.key = 'app.adk.check'"),
       {{"enabled", true}},
       "Database error: injected",
       false,
       false},
      {"the keychain will not forget",
       remembered,
       [](testing::AppLockApp& f) { f.t->fake.credentials.fail_next("remove"); },
       {{"rememberDevice", false}},
       "Couldn't remove the key from the system keychain: Platform secure storage failure: injected",
       true,
       true},
      {"opening fails while the lock goes off",
       encrypted,
       trigger("items", ""),
       {{"enabled", false}},
       "Database error: injected",
       false,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh app for each case, so triggers, keychain entries and keys from one don't reach the
    // next.
    t.reset();
    t.emplace();
    setup_vault();
    create({{"kind", "note"}, {"title", "Kept as it was"}, {"body", "every byte"}});
    // A binned row is included because it is resealed too and must be rolled back with the rest.
    const std::string binned = create({{"kind", "folder"}, {"title", "Binned folder"}});
    ASSERT_TRUE(call("item_delete", {{"id", binned}}).ok);
    c.arrange(*this);
    // The snapshot lies between arranging and injecting: it holds the state the failed change has
    // to return to.
    const auto rows_before = rows();
    const auto security_before = meta("security");
    const json status_before = security();
    const auto key_before = data_key();
    c.inject(*this);

    EXPECT_EQ(configure(c.change).error(), c.error);
    const auto rows_after = rows();
    ASSERT_EQ(rows_after.size(), rows_before.size());
    for (std::size_t i = 0; i < rows_after.size(); ++i) {
      SCOPED_TRACE(rows_after[i].id);
      // Title and body cover the rows that were clear before, the sealed bytes those that were
      // sealed.
      EXPECT_EQ(rows_after[i].title, rows_before[i].title);
      EXPECT_EQ(rows_after[i].body, rows_before[i].body);
      EXPECT_EQ(rows_after[i].sealed, rows_before[i].sealed);
    }
    EXPECT_EQ(meta("security"), security_before);
    // The stored text alone isn't enough: the running configuration and the data key held in
    // memory must not have moved either.
    EXPECT_EQ(security(), status_before);
    EXPECT_EQ(data_key(), key_before);
    EXPECT_EQ(credential(*t).has_value(), c.credential_after);
    EXPECT_EQ(meta("app.adk").has_value(), c.adk_after);
    EXPECT_EQ(meta("app.adk.check").has_value(), c.adk_after);
    if (c.adk_after) {
      // Whatever was sealed still opens with the stored key.
      const auto adk = stored_adk();
      ASSERT_TRUE(adk);
      // Taken by value, because opening writes the clear payload into the row.
      for (auto r : rows_after) {
        // Secrets are sealed under the lockbox key, so the app's data key would not open them.
        if (r.kind == "secret" || !r.sealed) continue;
        EXPECT_TRUE(store::open_item_payload(r, adk->span()));
      }
    }
  }
}

}  // namespace
}  // namespace vesk::lockbox
