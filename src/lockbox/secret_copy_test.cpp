/*
 * Drives vault_copy through the command layer of a test app with a fake clipboard, checking which
 * fields can be copied, what the reply says and when the clipboard is emptied again. The fixture
 * replaces the clearing thread's sleep with a hook that records the delay and runs `meanwhile`, so
 * a test can act at the moment the thread would be waiting. That thread is detached, so a test
 * waits for the pending count to reach zero before it looks at what the thread left behind.
 */
#include "lockbox/secret_copy.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <sodium.h>

#include <thread>

#include "testing/key_state.hpp"
#include "testing/test_app.hpp"
#include "core/settings_owner.hpp"
#include "testing/settings_state.hpp"

namespace vesk::lockbox {
namespace {

using nlohmann::json;

class VaultCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    isolated_.emplace(home.path());
    key = util::SecureBytes(32);
    randombytes_buf(key.data(), key.size());
    // A random key put straight into the state unlocks the lockbox without a master password, so
    // the secret below can be sealed. The fixture keeps a copy so that a test can unlock again
    // after a lock.
    vesk::testing::vault(t->state()).lock()->key = key;
    // One usable value and three edge cases: white space counts as text, while a number and an
    // empty string leave nothing to copy.
    id = t->call("item_create", {{"input",
                                  {{"kind", "secret"},
                                   {"title", "Login"},
                                   {"data", {{"password", "s3cret"}, {"username", "   "}, {"url", 5}, {"notes", ""}}}}}})
             .json()["id"];
    // Runs on the clearing thread with `mu` held throughout, so `meanwhile` must not take `mu`
    // itself: the mutex is not recursive and the thread would block on its own lock.
    set_clear_sleeper([this](std::chrono::seconds s) {
      std::lock_guard<std::mutex> hold(mu);
      slept.push_back(s);
      if (meanwhile) meanwhile();
    });
  }
  // The hook captures `this`, so the clearing threads have to finish before it is removed and the
  // fixture is destroyed.
  void TearDown() override {
    wait_for_clears();
    set_clear_sleeper(nullptr);
  }
  void wait_for_clears() {
    // Gives up after 5000 rounds of at least 1 ms, so a thread that never finishes fails the test
    // instead of hanging it.
    for (int i = 0; i < 5000 && clipboard_clears_pending() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(clipboard_clears_pending(), 0);
  }
  void clear_after(std::uint32_t seconds) { vesk::testing::settings(t->state()).lock()->clipboard_clear_seconds = seconds; }
  testing::CallResult copy(const std::string& field) { return t->call("vault_copy", {{"id", id}, {"field", field}}); }
  std::string clipboard() { return t->fake.clipboard.read_text().value_or("<unreadable>"); }

  testing::TempDir home;
  std::unique_ptr<testing::TestApp> t = std::make_unique<testing::TestApp>();
  util::SecureBytes key;
  std::string id;
  std::mutex mu;
  std::vector<std::chrono::seconds> slept;
  // What happens "during the delay"; set it before the copy that starts the thread.
  std::function<void()> meanwhile;
  // Last, so it is dropped first and nothing set up after it outlives its restore.
  std::optional<vesk::testing::IsolatedHome> isolated_;  // restored when the test ends
};

TEST_F(VaultCopy, RefusesFieldsAndEmptyValuesBeforeTouchingTheClipboard) {
  t->fake.clipboard.set_text_externally("mine");
  vesk::testing::vault(t->state()).lock()->key.reset();
  // Names must match exactly: "Password" fails on its capital alone, and "title" is refused
  // although the entry has one.
  for (const char* field : {"Password", "totp", "title", ""}) {
    SCOPED_TRACE(field);
    EXPECT_EQ(copy(field).error(), "That field can't be copied.") << "checked even while the lockbox is locked";
  }
  EXPECT_EQ(copy("password").error(), "The lockbox is locked.");
  // Unlocked again, but with a key the secret was not sealed under, so the row is found and the
  // opening itself fails.
  util::SecureBytes key(32);
  randombytes_buf(key.data(), key.size());
  vesk::testing::vault(t->state()).lock()->key = key;
  EXPECT_EQ(copy("password").error(), "This secret could not be opened.");
}

TEST_F(VaultCopy, NothingToCopyForAbsentEmptyOrNonTextFields) {
  // With a delay of 0 no thread starts, so nothing but the copies themselves can change the
  // clipboard in this test.
  clear_after(0);
  t->fake.clipboard.set_text_externally("mine");
  for (const char* field : {"url", "notes"}) {
    SCOPED_TRACE(field);
    EXPECT_EQ(copy(field).error(), "Nothing to copy.");
  }
  EXPECT_EQ(clipboard(), "mine");
  EXPECT_EQ(copy("username").body, "0");
  EXPECT_EQ(clipboard(), "   ") << "white space alone is copied as it is";
  EXPECT_EQ(t->call("vault_copy", {{"id", "nope"}, {"field", "password"}}).error(), "That secret no longer exists.");
}

// The comparison is made on the text at the end of the delay. The same text copied again is
// therefore cleared too, and a clipboard that can't be read counts as not holding it and is left
// alone.
TEST_F(VaultCopy, ClearsAfterTheDelayOnlyWhileOurTextIsThere) {
  const struct {
    const char* name;
    std::function<void(platform::fake::FakeClipboard&)> meanwhile;
    std::string after;
  } cases[] = {
      {"untouched", [](auto&) {}, ""},
      {"same text copied again", [](auto& c) { c.set_text_externally("s3cret"); }, ""},
      {"something else copied", [](auto& c) { c.set_text_externally("other"); }, "other"},
      {"clipboard unreadable", [](auto& c) { c.fail_next("read"); }, "s3cret"},
  };
  clear_after(30);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    slept.clear();
    bool kept_out_of_history = false;
    // The history check reads the clipboard before the case acts on it; the other way round, this
    // read would use up the failure injected for the clearing thread.
    meanwhile = [&] {
      kept_out_of_history = t->fake.clipboard.last_write_secret() && clipboard() == "s3cret";
      c.meanwhile(t->fake.clipboard);
    };
    auto r = copy("password");
    ASSERT_TRUE(r.ok) << r.body;
    EXPECT_EQ(r.body, "30");
    wait_for_clears();
    EXPECT_TRUE(kept_out_of_history);
    EXPECT_EQ(clipboard(), c.after);
    // `slept` is written by the clearing thread under this mutex.
    std::lock_guard<std::mutex> hold(mu);
    EXPECT_EQ(slept, std::vector<std::chrono::seconds>{std::chrono::seconds(30)});
  }
}

// The native clipboard's text ends at a zero character: what it holds of such a password is the
// part before it, and that is what the clear compares.
TEST_F(VaultCopy, APasswordWithAZeroCharacterIsStillCleared) {
  // The explicit length of 5 keeps the zero character and what follows it; built from the bare
  // literal, the string would end at "ab".
  auto updated =
      t->call("item_update", {{"id", id}, {"patch", {{"data", {{"password", std::string("ab\0cd", 5)}}}}}});
  ASSERT_TRUE(updated.ok) << updated.body;
  clear_after(30);
  auto r = copy("password");
  ASSERT_TRUE(r.ok) << r.body;
  wait_for_clears();
  EXPECT_EQ(clipboard(), "");
  EXPECT_EQ(t->fake.clipboard.clears(), 1);
}

// A 2FA code goes the way of a password: kept out of clipboard history and cleared after the delay.
TEST_F(VaultCopy, ACopiedCodeIsMarkedAndCleared) {
  const std::string with_seed =
      t->call("item_create", {{"input", {{"kind", "secret"}, {"title", "2FA"}, {"data", {{"totp", "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"}}}}}})
          .json()["id"];
  t->fake.clock.set_ms(59'000);  // RFC 6238's first time
  clear_after(20);
  std::string held;
  bool secret = false;
  meanwhile = [&] {
    held = clipboard();
    secret = t->fake.clipboard.last_write_secret();
  };
  auto r = t->call("vault_copy", {{"id", with_seed}, {"field", "code"}});
  ASSERT_TRUE(r.ok) << r.body;
  EXPECT_EQ(r.body, "20");
  wait_for_clears();
  // At 59 seconds the 30-second counter is 59 / 30 = 1, and this is the six-digit code for it.
  EXPECT_EQ(held, "287082");
  EXPECT_TRUE(secret);
  EXPECT_EQ(clipboard(), "");
  EXPECT_EQ(t->call("vault_copy", {{"id", id}, {"field", "code"}}).error(), "Nothing to copy.") << "no seed";
  EXPECT_EQ(t->call("vault_copy", {{"id", id}, {"field", "totp"}}).error(), "That field can't be copied.")
      << "the seed itself never";
}

// A lock clears what the lockbox put on the clipboard at once, not when the delay ends.
TEST_F(VaultCopy, ALockClearsPendingCopiesAtOnce) {
  for (const char* lock : {"vault_lock", "app_lock"}) {
    SCOPED_TRACE(lock);
    // The lock in the round before dropped the key, so each round puts it back.
    vesk::testing::vault(t->state()).lock()->key = key;
    clear_after(30);
    // A failed ASSERT inside the lambda leaves only the lambda. The placeholder then survives and
    // makes the comparison below fail as well.
    std::string after_lock = "<not reached>";
    meanwhile = [&] {
      ASSERT_TRUE(t->call(lock).ok);
      after_lock = clipboard();
    };
    ASSERT_TRUE(copy("password").ok);
    wait_for_clears();
    EXPECT_EQ(after_lock, "") << "cleared while the clearing thread still slept";
  }
  // Another text copied before the lock stays.
  vesk::testing::vault(t->state()).lock()->key = key;
  // The lock compares before it clears, just as the delayed clear does, so text that isn't the
  // lockbox's own survives both.
  meanwhile = [&] {
    t->fake.clipboard.set_text_externally("mine");
    ASSERT_TRUE(t->call("vault_lock").ok);
  };
  ASSERT_TRUE(copy("password").ok);
  wait_for_clears();
  EXPECT_EQ(clipboard(), "mine");
}

TEST_F(VaultCopy, ZeroSecondsNeverClears) {
  clear_after(0);
  EXPECT_EQ(copy("password").body, "0");
  EXPECT_EQ(clipboard_clears_pending(), 0);
  wait_for_clears();
  EXPECT_EQ(clipboard(), "s3cret");
  EXPECT_EQ(t->fake.clipboard.clears(), 0);
  EXPECT_TRUE(slept.empty());
}

// A failed write returns before the text is remembered and before a thread starts, hence no
// recorded sleep.
TEST_F(VaultCopy, AFailedWriteIsReported) {
  t->fake.clipboard.fail_next("write", "The clipboard is held by another program.");
  EXPECT_EQ(copy("password").error(), "Couldn't copy: The clipboard is held by another program.");
  wait_for_clears();
  EXPECT_TRUE(slept.empty());
}

}  // namespace
}  // namespace vesk::lockbox
