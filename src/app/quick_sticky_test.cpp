/*
 * Checks the quick and sticky windows against a fake shell that keeps the windows, their options
 * and the events sent to them. The geometry is tested as a plain function, and the rest goes
 * through commands on a whole test app, with helpers that create items and pick out events by
 * name. Tests about sealing, locking or protection first write the security state directly, then
 * look at how the commands behave.
 */
#include "app/quick_sticky.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <sodium.h>

#include "testing/key_state.hpp"
#include "testing/test_app.hpp"
#include "core/settings_owner.hpp"
#include "testing/settings_state.hpp"

namespace vesk::app {
namespace {

using nlohmann::json;

// Each row pairs item data with the window it must give: sizes moved to their bounds (w 100 to
// 200, h 5000 to 1400), wrong types falling back to defaults, a lone x dropped, a far-off position
// kept, and data that is an array instead of an object.
TEST(StickyGeometry, FollowsTheItemDataWithinBounds) {
  const struct {
    const char* data;
    double width, height;
    bool on_top;
    std::optional<double> x, y;
  } cases[] = {
      {R"({})", 320, 300, true, {}, {}},
      {R"({"w":100,"h":5000})", 200, 1400, true, {}, {}},
      {R"({"w":450.5})", 450.5, 300, true, {}, {}},
      {R"({"w":"wide","h":null})", 320, 300, true, {}, {}},
      {R"({"x":10})", 320, 300, true, {}, {}},
      {R"({"x":10,"y":null})", 320, 300, true, {}, {}},
      {R"({"x":-40.5,"y":9000})", 320, 300, true, -40.5, 9000},
      {R"({"onTop":false})", 320, 300, false, {}, {}},
      {R"({"onTop":"no"})", 320, 300, true, {}, {}},
      {R"([1,2])", 320, 300, true, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    auto g = sticky_geometry(json::parse(c.data));
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
    EXPECT_EQ(g.on_top, c.on_top);
    EXPECT_EQ(g.x, c.x);
    EXPECT_EQ(g.y, c.y);
  }
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own app and
// temporary home, and no window, event or item carries over.
class Windows : public ::testing::Test {
 protected:
  void SetUp() override { isolated_.emplace(home.path()); }
  // Returns the new item's id, or an empty string after recording the failure. EXPECT is used
  // because ASSERT returns without a value and so can't be used in a function that returns one.
  std::string create(const json& input) {
    auto r = t->call("item_create", {{"input", input}});
    EXPECT_TRUE(r.ok) << r.body;
    return r.ok ? r.json()["id"].get<std::string>() : std::string();
  }
  // Copies the matches out, so a result doesn't change when the shell sends more events later.
  std::vector<platform::fake::EmittedEvent> events_named(const std::string& name) {
    std::vector<platform::fake::EmittedEvent> out;
    for (auto& e : t->fake.shell.events())
      if (e.event == name) out.push_back(e);
    return out;
  }

  testing::TempDir home;
  std::unique_ptr<testing::TestApp> t = std::make_unique<testing::TestApp>();
  // Last, so it is dropped first and nothing set up after it outlives its restore.
  std::optional<vesk::testing::IsolatedHome> isolated_;  // restored when the test ends
};

TEST_F(Windows, QuickOpenCreatesThenShowsTheSameWindowAgain) {
  // Set before the window exists, so making the window has to pick the protection up.
  vesk::testing::security(t->state()).lock()->config.content_protection = true;
  ASSERT_EQ(t->call("quick_open").body, "null");
  auto quick = t->fake.shell.window("quick");
  ASSERT_TRUE(quick);
  EXPECT_EQ(quick->options.title, "Vesk quick access");
  EXPECT_EQ(quick->options.width, 620);
  EXPECT_EQ(quick->options.height, 460);
  EXPECT_FALSE(quick->options.resizable);
  EXPECT_FALSE(quick->options.decorations);
  EXPECT_TRUE(quick->options.always_on_top);
  EXPECT_TRUE(quick->options.skip_taskbar);
  EXPECT_TRUE(quick->visible);
  EXPECT_TRUE(quick->content_protection);
  EXPECT_TRUE(events_named("vesk://quick-open").empty()) << "a new window gets no event";

  ASSERT_TRUE(t->fake.shell.request_close("quick")) << "closing quick only hides it";
  EXPECT_FALSE(t->fake.shell.window("quick")->visible);
  ASSERT_EQ(t->call("quick_open").body, "null");
  EXPECT_TRUE(t->fake.shell.window("quick")->visible);
  EXPECT_TRUE(t->fake.shell.window("quick")->focused);
  auto sent = events_named("vesk://quick-open");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, "quick");
  EXPECT_EQ(sent[0].payload, "null");
}

// The reply does not tell the page about the failure; the absent window is the only sign of it.
TEST_F(Windows, QuickOpenStillRepliesWhenTheWindowCannotBeMade) {
  t->fake.shell.fail_next("create_window");
  EXPECT_EQ(t->call("quick_open").body, "null");
  EXPECT_FALSE(t->fake.shell.window("quick"));
}

// The size is given out of bounds on purpose: 200 by 1400 on the window shows that the data went
// through sticky_geometry and was not copied straight into the options.
TEST_F(Windows, StickyOpenMakesTheNoteWindowFromItsData) {
  const std::string id = create({{"kind", "sticky"}, {"data", {{"w", 100}, {"h", 5000}, {"x", 12}, {"y", 34}, {"onTop", false}}}});
  ASSERT_EQ(t->call("sticky_open", {{"id", id}}).body, "null");
  auto w = t->fake.shell.window("sticky-" + id);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->options.title, "Sticky note");
  EXPECT_EQ(w->options.width, 200);
  EXPECT_EQ(w->options.height, 1400);
  EXPECT_EQ(w->options.min_width, 200);
  EXPECT_EQ(w->options.min_height, 140);
  EXPECT_EQ(w->options.x, 12);
  EXPECT_EQ(w->options.y, 34);
  EXPECT_FALSE(w->options.always_on_top);
  EXPECT_TRUE(w->options.resizable);
  EXPECT_FALSE(w->options.decorations);
  EXPECT_TRUE(w->options.skip_taskbar);
  EXPECT_TRUE(events_named("vesk://sticky-open").empty());
}

// Ids fail at two stages. The first four rows (empty, a hyphen, a letter outside ASCII, a path)
// are stopped by the id check before the database is read. The last three pass it and fail on the
// row: no such item, an item of another kind, and a deleted sticky.
TEST_F(Windows, StickyOpenRefusesWhatIsNotAnOpenableNote) {
  const std::string note = create({{"kind", "note"}});
  const std::string binned = create({{"kind", "sticky"}});
  ASSERT_TRUE(t->call("item_delete", {{"id", binned}}).ok);
  const struct {
    std::string id;
    const char* error;
  } cases[] = {
      {"", "That isn't a sticky note."},
      {"abc-def", "That isn't a sticky note."},
      {"caf\xc3\xa9", "That isn't a sticky note."},
      {"../main", "That isn't a sticky note."},
      {"0123abcdef", "That sticky note no longer exists."},
      {note, "That sticky note no longer exists."},
      {binned, "That sticky note no longer exists."},
  };
  // Compared again after the loop, to show that no refused id left a window behind.
  const auto before = t->fake.shell.window_labels();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(t->call("sticky_open", {{"id", c.id}}).error(), c.error);
  }
  EXPECT_EQ(t->fake.shell.window_labels(), before);
  // The second argument is the cause the fake reports, which must follow the fixed start of the
  // error sentence.
  t->fake.shell.fail_next("create_window", "no display");
  const std::string sticky = create({{"kind", "sticky"}});
  EXPECT_EQ(t->call("sticky_open", {{"id", sticky}}).error(), "Couldn't open the note: no display");
}

// Holds the order of steps in sticky_open: the open window is looked for before the row, so a
// missing row does not matter here.
TEST_F(Windows, StickyOpenOnAnOpenWindowShowsItEvenAfterTheItemIsGone) {
  const std::string id = create({{"kind", "sticky"}});
  ASSERT_TRUE(t->call("sticky_open", {{"id", id}}).ok);
  const std::string label = "sticky-" + id;
  // Turns the window's flags off, so being visible and focused below can only come from the second
  // sticky_open.
  t->fake.shell.set_window_state(label, false, false, false);
  {
    // Removes the row with SQL because item_delete would close the note's window too. The scope
    // frees the database guard before the next command.
    auto db = t->db().lock();
    ASSERT_TRUE(db->exec("DELETE FROM items WHERE id = '" + id + "'"));
  }
  ASSERT_EQ(t->call("sticky_open", {{"id", id}}).body, "null");
  EXPECT_TRUE(t->fake.shell.window(label)->visible);
  EXPECT_TRUE(t->fake.shell.window(label)->focused);
  auto sent = events_named("vesk://sticky-open");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, label);
}

// With encryption on and the key gone, opening must fail and not fall back to a window of default
// size. Once the key is back, the width of 640 proves the data was unsealed, since the default
// would be 320.
TEST_F(Windows, StickyOpenOfASealedNoteNeedsTheAppUnlocked) {
  util::SecureBytes key(32);
  randombytes_buf(key.data(), key.size());
  {
    auto security = vesk::testing::security(t->state()).lock();
    security->config.encrypt_data = true;
    // Copied and not moved, because the test puts the same key back later.
    security->data_key = key;
  }
  const std::string id = create({{"kind", "sticky"}, {"data", {{"w", 640}}}});
  // The guard is a temporary that lasts to the end of this statement, so the mutex is free again
  // for the call that follows.
  vesk::testing::security(t->state()).lock()->data_key.reset();
  EXPECT_EQ(t->call("sticky_open", {{"id", id}}).error(), "Vesk is locked.");
  vesk::testing::security(t->state()).lock()->data_key = key;
  ASSERT_TRUE(t->call("sticky_open", {{"id", id}}).ok);
  EXPECT_EQ(t->fake.shell.window("sticky-" + id)->options.width, 640) << "the sealed data is opened for the window";
}

// The item is sealed under `other` and then read with `key`. That is no error for item_get or
// sticky_open: both take the item as unreadable with empty data, so the stored 640 and onTop false
// give way to 320 and true.
TEST_F(Windows, StickyOpenReadsASealThatDoesNotOpenAsItemGetDoes) {
  util::SecureBytes key(32), other(32);
  randombytes_buf(key.data(), key.size());
  randombytes_buf(other.data(), other.size());
  {
    auto security = vesk::testing::security(t->state()).lock();
    security->config.encrypt_data = true;
    security->data_key = other;
  }
  const std::string id = create({{"kind", "sticky"}, {"data", {{"w", 640}, {"onTop", false}}}});
  vesk::testing::security(t->state()).lock()->data_key = key;  // the row's seal no longer opens
  auto shown = t->call("item_get", {{"id", id}});
  ASSERT_TRUE(shown.ok) << shown.body;
  EXPECT_EQ(shown.json()["title"], "Unreadable item");
  EXPECT_EQ(shown.json()["data"], json::object());
  ASSERT_TRUE(t->call("sticky_open", {{"id", id}}).ok);
  const auto options = t->fake.shell.window("sticky-" + id)->options;  // a copy: the window is a temporary
  EXPECT_EQ(options.width, 320) << "the unreadable data gives every default";
  EXPECT_EQ(options.height, 300);
  EXPECT_TRUE(options.always_on_top);
}

// A note's window can go in two ways: by sticky_close, or by deleting its item. One note is used
// for each.
TEST_F(Windows, StickyCloseAndDeletingTheNoteCloseItsWindow) {
  const std::string a = create({{"kind", "sticky"}});
  const std::string b = create({{"kind", "sticky"}});
  ASSERT_TRUE(t->call("sticky_open", {{"id", a}}).ok);
  ASSERT_TRUE(t->call("sticky_open", {{"id", b}}).ok);
  // Closing is lenient where opening is strict: ids that sticky_open would refuse are answered
  // with null here.
  for (const char* id : {"not-open", "", "../x"}) EXPECT_EQ(t->call("sticky_close", {{"id", id}}).body, "null");
  EXPECT_EQ(t->call("sticky_close", {{"id", a}}).body, "null");
  EXPECT_FALSE(t->fake.shell.window("sticky-" + a));

  // An ordinary note has no sticky window, and deleting it must still succeed.
  const std::string note = create({{"kind", "note"}});
  ASSERT_TRUE(t->call("item_delete", {{"id", note}}).ok);
  ASSERT_TRUE(t->call("item_delete", {{"id", b}}).ok);
  t->fake.shell.pump();  // the worker hands the close to the main thread
  EXPECT_FALSE(t->fake.shell.window("sticky-" + b));
  EXPECT_TRUE(t->fake.shell.window("main"));
}

TEST_F(Windows, ClosingMainHidesToTheTrayOrExits) {
  t->fake.shell.set_window_state("main", true, true, false);
  {
    auto security = vesk::testing::security(t->state()).lock();
    security->config.enabled = true;
    security->config.lock_on_hide = true;
  }
  vesk::testing::settings(t->state()).lock()->close_to_tray = true;
  EXPECT_TRUE(t->fake.shell.request_close("main"));
  EXPECT_FALSE(t->fake.shell.window("main")->visible);
  EXPECT_TRUE(vesk::testing::security(t->state()).lock()->locked);
  EXPECT_EQ(events_named("vesk://app-locked").size(), 1u);
  EXPECT_FALSE(t->fake.shell.exit_code());

  // The setting is read when the close is asked for, so the change counts from the very next
  // request.
  vesk::testing::settings(t->state()).lock()->close_to_tray = false;
  t->fake.shell.request_close("main");
  EXPECT_EQ(t->fake.shell.exit_code(), 0);
}

}  // namespace
}  // namespace vesk::app
