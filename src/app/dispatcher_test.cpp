/*
 * Tests the dispatcher on a test app: the names in the table, the wording of argument errors, the
 * lock gate, the separate pool for session reads and replies in pieces. Where the finished reply
 * is enough, a test uses TestApp::call. Where a reply must stay pending or keep its pieces, it
 * calls dispatch directly and pumps the fake shell until the answers are in.
 */
#include "app/dispatcher.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <set>

#include "app/command_table.hpp"
#include "core/command.hpp"
#include "core/db.hpp"
#include "core/settings.hpp"
#include "testing/key_state.hpp"
#include "testing/test_app.hpp"
#include "agents/sessions.hpp"
#include "testing/session_state.hpp"

namespace vesk::app {
namespace {

using testing::TestApp;

// Names go into a set, so one listed twice lowers the count instead of hiding a missing one.
TEST(CommandTable, KnowsExactlyTheSeventyEightNames) {
  std::set<std::string> names;
  int on_main = 0;
  for (const auto& c : core::kCommandNames) {
    names.insert(c.name);
    if (c.run == core::RunOn::Main) ++on_main;
  }
  EXPECT_EQ(names.size(), 78u);
  EXPECT_EQ(on_main, 6);
  EXPECT_EQ(command_table().size(), 78u);
}

// Lookup is by exact name, so a known command written in another case is as unknown as a made-up
// one.
TEST(Dispatcher, UnknownAndCaseDifferingNamesAreNotFound) {
  TestApp t;
  EXPECT_EQ(t.call("Items_List").error(), "Command Items_List not found");
  EXPECT_EQ(t.call("SETTINGS_GET").error(), "Command SETTINGS_GET not found");
}

// For link_add an absent key and a key holding null get the same "missing required key" answer,
// while a value of the wrong type names both the type found and the one expected. In the last case
// the fault sits in the nested autoLockMinutes, yet the message names the outer argument
// `settings`.
TEST(Dispatcher, ArgumentErrorsNameTheKeyTheCommandAndTheReason) {
  TestApp t;
  struct Case {
    const char* cmd;
    nlohmann::json args;
    std::string error;
  } cases[] = {
      {"link_add",
       {{"a", "x"}},
       "invalid args `b` for command `link_add`: command link_add missing required key b"},
      {"link_add",
       {{"a", "x"}, {"b", nullptr}},
       "invalid args `b` for command `link_add`: command link_add missing required key b"},
      {"link_add",
       {{"a", 5}, {"b", "y"}},
       "invalid args `a` for command `link_add`: invalid type: integer `5`, expected a string"},
      {"settings_set", nlohmann::json::object(),
       "invalid args `settings` for command `settings_set`: command settings_set missing required key "
       "settings"},
      {"settings_set",
       {{"settings", {{"autoLockMinutes", "5"}}}},
       "invalid args `settings` for command `settings_set`: invalid type: string \"5\", expected u32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cmd);
    EXPECT_EQ(t.call(c.cmd, c.args).error(), c.error);
  }
}

// The seven are sent without arguments, so some may fail in their own way; that is why only the
// lock sentence is ruled out and success is not asked for. None of them may unlock the app here,
// since the second loop counts on it still being locked.
TEST(Dispatcher, LockGateLetsExactlySevenCommandsThrough) {
  TestApp t;
  {
    // Scoped so that the guard is gone before the first command runs, as the dispatcher checks the
    // lock on each call.
    auto security = vesk::testing::security(t.state()).lock();
    security->config.enabled = true;
    security->locked = true;
  }
  for (const char* allowed : kAllowedWhileLocked) {
    SCOPED_TRACE(allowed);
    EXPECT_NE(t.call(allowed).error(), "Vesk is locked.");
  }
  for (const auto& c : core::kCommandNames) {
    bool allowed = false;
    for (const char* a : kAllowedWhileLocked) allowed = allowed || std::string(a) == c.name;
    if (allowed) continue;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(t.call(c.name).error(), "Vesk is locked.");
  }
  // The gate comes before the lookup.
  EXPECT_EQ(t.call("no_such_command").error(), "Vesk is locked.");
}

// Ctrl Shift 0 on the lock screen: the custom CSS goes off for good, and nothing else the locked
// request holds is stored.
TEST(Dispatcher, ALockedAppStoresOnlyTheCustomCssTurnedOff) {
  TestApp t;
  // Sends appearance and minutes in one request, so each step can show whether anything slips
  // through along with the CSS.
  auto set = [&](const nlohmann::json& appearance, unsigned minutes) {
    return t.call("settings_set", {{"settings", {{"appearance", appearance}, {"autoLockMinutes", minutes}}}});
  };
  // Stored while the app is still unlocked: this gives the locked requests a custom CSS to turn
  // off, and a name and minutes they must leave alone.
  ASSERT_TRUE(set({{"customCss", ".lock { display: none }"}, {"name", "Sam"}}, 5).ok);
  {
    auto security = vesk::testing::security(t.state()).lock();
    security->config.enabled = true;
    security->locked = true;
  }
  EXPECT_EQ(set({{"customCss", "a {}"}, {"name", "Sam"}}, 5).error(), "Vesk is locked.") << "only off";
  EXPECT_EQ(set({{"name", "Other"}}, 9).error(), "Vesk is locked.") << "a request that names no custom CSS";
  // Blank text counts as off, so the two spaces are stored as an empty string. "Other" and 9
  // travel in the same request and must be dropped: the stored values stay "Sam" and 5.
  auto off = set({{"customCss", "  "}, {"name", "Other"}}, 9);
  ASSERT_TRUE(off.ok) << off.body;
  // Reads the database itself, to check what was stored; the settings_get call further down checks
  // what the page is given.
  const auto stored = core::load_settings(*t.db().lock());
  EXPECT_EQ(stored.appearance, (nlohmann::json{{"customCss", ""}, {"name", "Sam"}}));
  EXPECT_EQ(stored.auto_lock_minutes, 5u);
  EXPECT_EQ(t.call("settings_get").json()["appearance"]["customCss"], "");
  EXPECT_EQ(set({{"customCss", ""}}, 5).error(), "Vesk is locked.") << "already off: nothing to store";
}

// Eight session reads are stuck on the agents' mutex while other commands are called. Because
// session reads have a pool of their own, the others must still answer, and the counter must stay
// at 0 until the guard's scope ends.
TEST(Dispatcher, QuickCommandsAnswerWhileSessionReadsWaitForTheAgentsLock) {
  TestApp t;
  // Atomic because the replies may come from worker threads.
  std::atomic<int> answered{0};
  {
    auto claude = testing::claude(t.state()).lock();
    // More session reads than the task pool has threads, all waiting for the mutex held here.
    const char* reads[] = {"agent_recent", "claude_recent", "agent_overview", "claude_overview",
                           "agent_recent", "claude_recent", "agent_overview", "search_all"};
    for (const char* name : reads) {
      // search_all is given a query and a limit; an argument error would come back at once and
      // spoil the count of 0.
      const nlohmann::json args = std::string(name) == "search_all"
                                      ? nlohmann::json{{"query", "plan"}, {"limit", 5}}
                                      : nlohmann::json::object();
      ASSERT_TRUE(dispatch(*t.app, name, args, "main", [&](core::Reply) { ++answered; }));
    }
    const auto made = t.call("item_create", {{"input", {{"kind", "note"}, {"title", "Plan"}, {"body", "b"}}}});
    ASSERT_TRUE(made.ok) << made.body;
    const std::string id = made.json()["id"];
    for (const char* quick : {"settings_get", "items_list", "app_touch", "security_status", "vault_status"}) {
      SCOPED_TRACE(quick);
      EXPECT_TRUE(t.call(quick).ok);
    }
    EXPECT_TRUE(t.call("item_get", {{"id", id}}).ok);
    EXPECT_EQ(answered.load(), 0);
  }
  EXPECT_TRUE(t.fake.shell.pump_until([&] { return answered.load() == 8; }));
}

// Asks for the same list twice with only the flag changed. Without it the dispatcher joins the
// pieces into the body and drops them; with it the body stays empty, and joining the pieces by
// hand must give the same text.
TEST(Dispatcher, AListInPiecesReachesOnlyTheCallerThatKeepsThemAsPieces) {
  TestApp t;
  ASSERT_TRUE(t.call("item_create", {{"input", {{"kind", "note"}, {"title", "Plan"}, {"body", "b"}}}}).ok);
  // Workers may store the replies while this thread polls for them, so both slots are guarded by
  // one mutex.
  std::mutex mu;
  std::optional<core::Reply> joined, kept;
  ASSERT_TRUE(dispatch(*t.app, "items_list", nlohmann::json::object(), "main", [&](core::Reply r) {
    std::lock_guard<std::mutex> hold(mu);
    joined = std::move(r);
  }));
  ASSERT_TRUE(dispatch(
      *t.app, "items_list", nlohmann::json::object(), "main",
      [&](core::Reply r) {
        std::lock_guard<std::mutex> hold(mu);
        kept = std::move(r);
      },
      /*keep_pieces=*/true));
  ASSERT_TRUE(t.fake.shell.pump_until([&] {
    std::lock_guard<std::mutex> hold(mu);
    return joined && kept;
  }));
  // No guard is needed from here on: both replies are in, and `respond` is called only once for
  // each dispatch.
  EXPECT_EQ(joined->pieces, nullptr);
  EXPECT_EQ(nlohmann::json::parse(joined->body).size(), 2u);  // with the welcome note
  ASSERT_NE(kept->pieces, nullptr);
  EXPECT_TRUE(kept->body.empty());
  EXPECT_EQ(std::move(*kept->pieces).join(), joined->body);
}

TEST(Dispatcher, CommandsNotBuiltYetSaySoPlainly) {
  TestApp t;
  core::CommandTable table;  // nothing bound: every name is a placeholder
  table.fill_placeholders();
  const nlohmann::json args = {{"path", "/tmp"}};
  const std::string name = "git_info", window = "main";
  // Calls the handler from the local table and not through dispatch, which would look the name up
  // in the application's own table.
  const core::Reply r = table.find(name)->handler(core::Call{*t.app, name, args, window});
  EXPECT_FALSE(r.ok);
  // An error body is a JSON string, so the sentence comes with its quotes.
  EXPECT_EQ(r.body, "\"git_info isn't available yet.\"");
}

}  // namespace
}  // namespace vesk::app
