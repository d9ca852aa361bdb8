// The key-changing commands run one at a time: run together from many threads, they never lose
// or overwrite the app data key, and every item still opens afterwards.

#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "lockbox/app_lock_fixture.hpp"
#include "lockbox/app_unlock.hpp"
#include "lockbox/security_configure.hpp"
#include "lockbox/vault_commands.hpp"
#include "store/items.hpp"
#include "store/item_payload.hpp"
#include "testing/key_state.hpp"

namespace vesk::lockbox {
namespace {

using testing::kPassword;
using KeyChange = testing::AppLockApp;

core::LockConfig lock(bool enabled, bool encrypt) {
  core::LockConfig c;
  c.enabled = enabled;
  c.encrypt_data = encrypt;
  return c;
}

// Which thread runs when is left open, so the test fixes no outcome by thread. It checks what has
// to hold after any order of calls: every call succeeded, and key, configuration, rows and PIN
// agree with one another.
TEST_F(KeyChange, ConcurrentKeyChangesKeepOneAppDataKey) {
  setup_vault();
  // These items exist before any thread starts, so turning encryption on and off has rows to
  // convert.
  for (int i = 0; i < 6; ++i) create({{"kind", "note"}, {"title", "Note " + std::to_string(i)}});
  const util::SecureString password(kPassword);
  const util::SecureString pin("2580");
  core::App& app = *t->app;
  core::AppState& state = t->state();
  platform::Clock& clock = app.platform().clock;

  // Each sequence ends with lock(true, true). If the calls run one at a time, the last one to
  // finish is the last of some sequence, so the lock ends up enabled and encrypting. On the way,
  // lock(false, false) turns both off again.
  const std::vector<std::vector<core::LockConfig>> sequences = {
      {lock(true, true), lock(true, false), lock(true, true)},
      {lock(true, true), lock(false, false), lock(true, true)},
      {lock(true, false), lock(true, true), lock(true, true)},
      {lock(true, true), lock(true, true), lock(false, false), lock(true, true)},
  };
  // The threads share this counter, so it is atomic. It lets the main thread stop at the ASSERT
  // below, before the state checks.
  std::atomic<int> failures{0};
  auto count = [&](const auto& result) {
    if (!result) {
      ++failures;
      ADD_FAILURE() << result.error().text();
    }
  };
  // The count has to equal the number of threads: 4 sequences and 4 single threads make 8. One too
  // many and every thread would wait here for ever.
  std::latch start(static_cast<std::ptrdiff_t>(sequences.size() + 4));
  std::vector<std::thread> threads;
  for (const auto& sequence : sequences) {
    threads.emplace_back([&, sequence] {
      start.arrive_and_wait();
      for (const auto& config : sequence) count(security_configure(app, config, &password));
    });
  }
  threads.emplace_back([&] {
    start.arrive_and_wait();
    for (int i = 0; i < 3; ++i) count(pin_set(state, clock, password, pin));
  });
  threads.emplace_back([&] {
    start.arrive_and_wait();
    for (int i = 0; i < 3; ++i) count(app_unlock(state, clock, password));
  });
  threads.emplace_back([&] {
    start.arrive_and_wait();
    // Old and new password are the same, so the other threads' calls stay valid whether they run
    // before or after this one.
    for (int i = 0; i < 2; ++i) count(vault_change_password(state, clock, password, password));
  });
  threads.emplace_back([&] {
    start.arrive_and_wait();
    for (int i = 0; i < 6; ++i) {
      store::ItemInput input;
      input.kind = "note";
      input.title = "Written meanwhile " + std::to_string(i);
      count(store::Items::create(app, input));
    }
  });
  // The threads use locals of this function by reference, so they must all end before it goes on.
  for (auto& th : threads) th.join();
  t->fake.shell.pump();
  ASSERT_EQ(failures, 0);

  const auto adk = stored_adk();
  ASSERT_TRUE(adk);
  // The configuration is copied within one statement, so the state lock is free again before the
  // calls further down need it.
  const core::LockConfig config = vesk::testing::security(state).lock()->config;
  auto stored = meta("security").value();
  EXPECT_EQ(std::string(stored.begin(), stored.end()), core::lock_config_to_json(config));
  if (config.enabled) {
    EXPECT_EQ(data_key(), adk) << "the state holds the stored key";
  }
  for (auto r : rows()) {
    SCOPED_TRACE(r.title);
    EXPECT_EQ(r.sealed.has_value(), config.encrypt_data)
        << "no clear row under encryption, no sealed one without";
    if (r.sealed) {
      EXPECT_TRUE(store::open_item_payload(r, adk->span()));
    }
  }
  // Turning the lock off drops the PIN, so a record is left only if a pin_set came after the last
  // such change.
  if (config.enabled && vesk::testing::security(state).lock()->pin) {
    ASSERT_TRUE(call("app_lock").ok);
    ASSERT_TRUE(call("app_unlock_pin", {{"pin", "2580"}}).ok);
    EXPECT_EQ(data_key(), adk) << "the PIN holds the same key";
  }
}

}  // namespace
}  // namespace vesk::lockbox
