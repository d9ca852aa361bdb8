// A title save carries every link to the item over to its new title, in one write.
#include <gtest/gtest.h>
#include <sodium.h>

#include <optional>
#include <thread>

#include "core/db.hpp"
#include "store/item_row.hpp"
#include "store/items.hpp"
#include "testing/key_state.hpp"
#include "testing/test_app.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::store {
namespace {

using nlohmann::json;
using testing::TestApp;

// Drives renames through the app's item_update command and reads the results back with item_get,
// so the stored rows are checked along with the refusal texts and the change events. Each test
// gets its own app and temporary home.
class Rename : public ::testing::Test {
 protected:
  void SetUp() override { isolated_.emplace(home.path()); }

  // Returns the new id, or an empty string after a recorded failure. The fake clock then moves on
  // 1 ms, so two creates in a row do not see the same time.
  std::string create(const std::string& kind, const std::string& title, const std::string& body = "",
                     const json& data = json::object()) {
    auto r = t->call("item_create",
                     {{"input", {{"kind", kind}, {"title", title}, {"body", body}, {"data", data}}}});
    EXPECT_TRUE(r.ok) << r.body;
    t->fake.clock.advance(std::chrono::milliseconds(1));
    return r.ok ? r.json()["id"].get<std::string>() : "";
  }
  // The result is handed back unchecked because some tests expect a refusal. `window` names the
  // calling window, which is what the change event's "from" is compared with.
  testing::CallResult rename(const std::string& id, const std::string& title,
                             const std::string& window = "main") {
    return t->call("item_update", {{"id", id}, {"patch", {{"title", title}}}}, window);
  }
  json get(const std::string& id) { return t->call("item_get", {{"id", id}}).json(); }
  std::string body(const std::string& id) { return get(id)["body"]; }
  // Ids of the changed items, in the order the events were sent, whose "from" equals the argument.
  // Passing nullptr compares with JSON null; since `payload` is not const, an absent "from" also
  // reads as null and would match.
  std::vector<std::string> changed_from(const json& from) {
    std::vector<std::string> out;
    for (auto& e : t->fake.shell.events()) {
      if (e.event != "vesk://item-changed") continue;
      auto payload = json::parse(e.payload);
      if (payload["from"] == from) out.push_back(payload["id"]);
    }
    return out;
  }
  // Puts a random 32-byte key straight into the vault state, with no password step, for the test
  // that creates a secret.
  void unlock_lockbox() {
    util::SecureBytes key(32);
    randombytes_buf(key.data(), key.size());
    vesk::testing::vault(t->state()).lock()->key = key;
  }

  // Members are destroyed from the bottom up: isolated_ first, then the app, and last the
  // directory whose path isolated_ was given.
  testing::TempDir home;
  std::unique_ptr<TestApp> t = std::make_unique<TestApp>();
  std::optional<vesk::testing::IsolatedHome> isolated_;
};

// Matching ignores case and outer spaces, so [[beta|the b]] and [[ Beta ]] both follow. The spaces
// inside the brackets are dropped, while "note: " keeps its spacing and its label stays.
// [[project:Beta]] names another kind and does not match a note.
TEST_F(Rename, EveryFormOfLinkFollowsAndCodeStaysAsItIs) {
  const std::string beta = create("note", "Beta");
  const std::string text =
      "See [[Beta]], [[beta|the b]], [[note: Beta]] and [[Note:Beta|x]].\n"
      "Not [[project:Beta]], not `[[Beta]]`, nor\n```\n[[Beta]]\n```\n"
      "but mid-line ``` fences are none: [[ Beta ]]";
  const std::string linker = create("note", "Linker", text,
                                    {{"canvas",
                                      {{"nodes", json::array({{{"id", "c1"}, {"text", "card [[Beta]]"}},
                                                              {{"id", "c2"}, {"noteId", "x"}}})}}}});
  // Drops the events of the two creates, so the exact lists compared below hold just those of the
  // rename.
  t->fake.shell.clear_events();
  auto r = rename(beta, "  Gamma  ");
  ASSERT_TRUE(r.ok) << r.body;
  EXPECT_EQ(r.json()["title"], "Gamma");
  EXPECT_EQ(body(linker),
            "See [[Gamma]], [[Gamma|the b]], [[note: Gamma]] and [[Note:Gamma|x]].\n"
            "Not [[project:Beta]], not `[[Beta]]`, nor\n```\n[[Beta]]\n```\n"
            "but mid-line ``` fences are none: [[Gamma]]");
  const json nodes = get(linker)["data"]["canvas"]["nodes"];
  EXPECT_EQ(nodes[0]["text"], "card [[Gamma]]");
  EXPECT_EQ(nodes[1], (json{{"id", "c2"}, {"noteId", "x"}}));
  // The renamed item is the caller's change; the rewritten one is the store's, for every window.
  EXPECT_EQ(changed_from("main"), std::vector<std::string>{beta});
  EXPECT_EQ(changed_from(nullptr), std::vector<std::string>{linker});
}

// Links are looked for in binned notes too, while a binned item's own rename is a different case.
// Three renames in a row change the same Index note, so each must build on the text the one before
// it stored.
TEST_F(Rename, StickiesFoldersSecretsAndBinnedLinkersKeepTheirLinks) {
  unlock_lockbox();
  const std::string sticky = create("sticky", "Groceries");
  const std::string folder = create("folder", "Scratch");
  const std::string login = create("secret", "Bank");
  // Inside a link a secret goes by the word "login", although its kind is "secret".
  const std::string note =
      create("note", "Index", "[[Groceries]] [[sticky:Groceries]] [[folder:Scratch]] [[login:Bank]]");
  const std::string binned = create("note", "Old", "[[Scratch]]");
  ASSERT_TRUE(t->call("item_delete", {{"id", binned}}).ok);

  ASSERT_TRUE(rename(sticky, "Shopping", "sticky-" + sticky).ok);
  ASSERT_TRUE(rename(folder, "Scratchpad").ok);
  ASSERT_TRUE(rename(login, "Bank of Mars").ok);
  EXPECT_EQ(body(note), "[[Shopping]] [[sticky:Shopping]] [[folder:Scratchpad]] [[login:Bank of Mars]]");
  EXPECT_EQ(body(binned), "[[Scratchpad]]") << "a binned note keeps working links for its restore";
  EXPECT_EQ(get(login)["title"], "Bank of Mars");
}

// All cases share the same three items, so each refusal has to leave them untouched for the next
// case to mean anything.
TEST_F(Rename, TitlesThatCannotCarryALinkAreRefusedAndChangeNothing) {
  const std::string beta = create("note", "Beta");
  const std::string linker = create("note", "Linker", "[[Beta]] and [[Other]]");
  // Created after the note that links to it: a link is plain text and finds its item by title when
  // a rename runs.
  const std::string other = create("note", "Other");
  const struct {
    std::string title;
    std::string error;
  } cases[] = {
      {"Beta ]", "A linked item's title can't hold [, ], |, a backtick or a line break."},
      {"Beta ```", "A linked item's title can't hold [, ], |, a backtick or a line break."},
      {"a|b", "A linked item's title can't hold [, ], |, a backtick or a line break."},
      {"two\nlines", "A linked item's title can't hold [, ], |, a backtick or a line break."},
      {"   ", "A linked item needs a title."},
      {std::string(161, 'x'), "That title is too long for the links to this item."},
      {"Other", "Another note is already called “Other”."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    t->fake.shell.clear_events();
    EXPECT_EQ(rename(beta, c.title).error(), c.error);
    EXPECT_EQ(get(beta)["title"], "Beta");
    EXPECT_EQ(body(linker), "[[Beta]] and [[Other]]");
    EXPECT_TRUE(t->fake.shell.events().empty());
  }
  // Taking a title another note's links name would move them: refused as well.
  const std::string spare = create("note", "Spare");
  // Nothing links to Spare, yet Linker's [[Other]] could then mean either note, and with both of
  // one kind no kind word could tell them apart.
  EXPECT_EQ(rename(spare, "Other").error(), "Another note is already called “Other”.");
  // An item nothing links to may take any title.
  ASSERT_TRUE(rename(spare, "Plan [v2]").ok);
  EXPECT_EQ(get(other)["title"], "Other");
  EXPECT_EQ(body(linker), "[[Beta]] and [[Other]]");
}

// The first rename gives two items the title Beta. The bare [[Beta]] meant the project and becomes
// [[project:Beta]], and [[Alpha]] becomes [[note:Beta]]. The second rename leaves those added kind
// words in place, even though Gamma has one holder.
TEST_F(Rename, LinksNeverMoveToAnItemOfAnotherKind) {
  const std::string project = create("project", "Beta");
  const std::string note = create("note", "Alpha");
  const std::string linker = create("note", "Linker", "[[Beta]] [[Alpha]] [[note:Alpha|a]]");
  ASSERT_TRUE(rename(note, "Beta").ok);
  EXPECT_EQ(body(linker), "[[project:Beta]] [[note:Beta]] [[note:Beta|a]]");
  ASSERT_TRUE(rename(note, "Gamma").ok);
  EXPECT_EQ(body(linker), "[[project:Beta]] [[note:Gamma]] [[note:Gamma|a]]");
  EXPECT_EQ(get(project)["title"], "Beta");
}

// The second rename has to start from the body stored at that moment; working from the text the
// first rename wrote would lose what was typed in between.
TEST_F(Rename, BodySavedBetweenTwoRenamesKeepsItsText) {
  const std::string beta = create("note", "Beta");
  const std::string linker = create("note", "Linker", "[[Beta]]");
  ASSERT_TRUE(rename(beta, "Beta X").ok);
  ASSERT_TRUE(
      t->call("item_update", {{"id", linker}, {"patch", {{"body", "[[Beta X]] TYPED-BY-PERSON"}}}}).ok);
  ASSERT_TRUE(rename(beta, "Beta XY").ok);
  EXPECT_EQ(body(linker), "[[Beta XY]] TYPED-BY-PERSON");
}

// Three threads per round rename the same note, for example to "Beta A X", "Beta A XY" and "Beta A
// XYZ". Any of them may finish last, so the test does not expect a certain title, just that all 60
// bodies name the one that stayed. A save that looked for links by a title read too early would
// miss those another save had already rewritten.
TEST_F(Rename, TitleSavesAtOnceLeaveEveryLinkOnTheTitleThatStays) {
  const std::string beta = create("note", "Beta");
  std::vector<std::string> linkers;
  for (int i = 0; i < 60; ++i) linkers.push_back(create("note", "N" + std::to_string(i), "x [[Beta]] y"));
  for (const char* round : {"A", "B", "C"}) {
    std::vector<std::thread> saves;
    for (const std::string suffix : {" X", " XY", " XYZ"}) {
      // `suffix` is copied because the loop variable ends before the thread does; `round` may be a
      // reference since the threads are joined within its round.
      saves.emplace_back([&, suffix] {
        auto r =
            Items::update(*t->app, "main", beta, ItemInput{.title = std::string("Beta ") + round + suffix});
        EXPECT_TRUE(r.has_value());
      });
    }
    for (auto& s : saves) s.join();
    const std::string title = get(beta)["title"];
    for (const auto& id : linkers) ASSERT_EQ(body(id), "x [[" + title + "]] y") << round;
  }
}

TEST_F(Rename, SealedRowsAreOpenedRewrittenAndSealedAgain) {
  {
    // The block releases the security state before the first command runs.
    auto security = vesk::testing::security(t->state()).lock();
    security->config.encrypt_data = true;
    util::SecureBytes key(32);
    randombytes_buf(key.data(), key.size());
    security->data_key = std::move(key);
  }
  const std::string beta = create("note", "Beta");
  const std::string linker = create("note", "Linker", "[[Beta]]");
  ASSERT_TRUE(rename(beta, "Gamma").ok);
  EXPECT_EQ(body(linker), "[[Gamma]]");
  // Locked after the last command, because an item update needs this same mutex.
  auto db = t->db().lock();
  auto row = get_item_row(*db, linker);
  // The raw row holds the sealed blob and an empty body column, so the [[Gamma]] read above came
  // from opening the blob.
  ASSERT_TRUE(row && *row && (*row)->sealed);
  EXPECT_EQ((*row)->body, "");
}

TEST_F(Rename, AFailureHalfWayLeavesTheOldTitleAndEveryOldLink) {
  const std::string beta = create("note", "Beta");
  std::vector<std::string> linkers;
  for (int i = 0; i < 40; ++i) linkers.push_back(create("note", "N" + std::to_string(i), "[[Beta]]"));
  // The 20th rewrite finds the disk full.
  ASSERT_TRUE(t->db().lock()->exec("CREATE TEMP TRIGGER full BEFORE UPDATE OF body ON items WHEN OLD.id = '" +
                                   linkers[20] +
                                   "' BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
  t->fake.shell.clear_events();
  // RAISE(ABORT) undoes just the failing statement, so linkers rewritten before it return to
  // [[Beta]] only if the whole transaction is rolled back. The trigger is temporary and so exists
  // on the connection that made it, which is why it was created through the app's own database.
  EXPECT_EQ(rename(beta, "Gamma").error(), "Database error: database or disk is full");
  EXPECT_TRUE(t->fake.shell.events().empty());
  EXPECT_EQ(get(beta)["title"], "Beta");
  for (const auto& id : linkers) EXPECT_EQ(body(id), "[[Beta]]");
  // Once there is room again the same save carries them all.
  ASSERT_TRUE(t->db().lock()->exec("DROP TRIGGER full"));
  // Also shows that the failed save left no transaction open on the connection.
  ASSERT_TRUE(rename(beta, "Gamma").ok);
  for (const auto& id : linkers) EXPECT_EQ(body(id), "[[Gamma]]");
}

}  // namespace
}  // namespace vesk::store
