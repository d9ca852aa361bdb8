/*
 * Runs the item and link commands by name through a test app and checks their replies, error texts
 * and the change events they send. Each test has its own app, whose fake clock starts at
 * 1750000000000 and stands still until a test advances it, so whole reply bodies can be compared
 * byte for byte. Items are mostly made through the fixture's `create`, then read back with
 * `item_get` to show that the reply and the stored item agree. Events pile up in the fake shell,
 * so a test that counts them per step clears them first.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <optional>
#include <sodium.h>

#include "testing/key_state.hpp"
#include "testing/test_app.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::store {
namespace {

using nlohmann::json;
using testing::TestApp;

class ItemCommands : public ::testing::Test {
 protected:
  // Runs after `home` and `t` are built: the directory must exist before its path is used here.
  void SetUp() override { isolated_.emplace(home.path()); }

  // A refused create fails the test without stopping it and gives a null json; a caller that reads
  // `id` from that as a string then throws.
  json create(const json& input) {
    auto r = t->call("item_create", {{"input", input}});
    EXPECT_TRUE(r.ok) << r.body;
    return r.ok ? r.json() : json();
  }
  // Puts 32 random bytes straight into the vault state as its key, so no unlock command or
  // passphrase is involved.
  void unlock_lockbox() {
    util::SecureBytes key(32);
    randombytes_buf(key.data(), key.size());
    vesk::testing::vault(t->state()).lock()->key = key;
  }
  // Picks out item changes by event name, so other events the app may send don't disturb the
  // counts.
  std::vector<platform::fake::EmittedEvent> changes() {
    std::vector<platform::fake::EmittedEvent> out;
    for (auto& e : t->fake.shell.events())
      if (e.event == "vesk://item-changed") out.push_back(e);
    return out;
  }

  testing::TempDir home;
  std::unique_ptr<TestApp> t = std::make_unique<TestApp>();
  // Last, so it is dropped first and nothing set up after it outlives its restore.
  std::optional<vesk::testing::IsolatedHome> isolated_;  // restored when the test ends
};

// Pins the field order, the defaults and the clean-up of input: the title is trimmed but the body
// is not, `extra` is dropped, and a missing kind becomes `note`. Of the tags, ` #Work ` becomes
// `work`, the second `work` is then a duplicate, and `home` stays.
TEST_F(ItemCommands, CreateReplyIsTheExactItem) {
  auto r = t->call("item_create", {{"input",
                                    {{"title", "  Plan  "},
                                     {"body", "  keep spaces  "},
                                     {"data", {{"b", 2}, {"a", 1}}},
                                     {"tags", {" #Work ", "work", "home"}},
                                     {"pinned", true},
                                     {"extra", "ignored"}}}});
  ASSERT_TRUE(r.ok) << r.body;
  // The id is made by the command, so it is taken from the reply and put into the expected text.
  const std::string id = r.json()["id"];
  EXPECT_EQ(r.body, "{\"id\":\"" + id +
                        "\",\"kind\":\"note\",\"title\":\"Plan\",\"body\":\"  keep spaces  \",\"data\":{\"a\":1,\"b\":2},"
                        "\"tags\":[\"work\",\"home\"],\"pinned\":true,\"archived\":false,\"createdAt\":1750000000000,"
                        "\"updatedAt\":1750000000000,\"deletedAt\":0,\"locked\":false}");
  EXPECT_EQ(t->call("item_get", {{"id", id}}).body, r.body);
  EXPECT_TRUE(changes().empty()) << "item_create sends no event";
}

TEST_F(ItemCommands, CreatesEveryKind) {
  // A secret can't be created while the lockbox is locked, so the key must be there before the
  // loop reaches that kind.
  unlock_lockbox();
  for (const char* kind : {"note", "project", "secret", "subscription", "folder", "sticky"}) {
    SCOPED_TRACE(kind);
    auto item = create({{"kind", kind}, {"title", "A title"}, {"body", "text"}});
    EXPECT_EQ(item["kind"], kind);
    EXPECT_EQ(item["title"], "A title");
    // The reply for a secret leaves its body empty; the other kinds give the text back.
    EXPECT_EQ(item["body"], std::string(kind) == "secret" ? "" : "text");
    auto got = t->call("item_get", {{"id", item["id"]}});
    EXPECT_EQ(got.json(), item);
  }
  auto none = create({{"title", "no kind"}});
  EXPECT_EQ(none["kind"], "note");
  EXPECT_TRUE(changes().empty());
}

// A tilde stands for the home folder when it is alone or followed by a slash, after outer spaces
// are trimmed: ` ~ ` becomes the home folder itself, while `~sam/app` stays as typed.
TEST_F(ItemCommands, AProjectFolderTypedFromHomeIsStoredExpanded) {
  // Read after `SetUp` has isolated the home. This local hides the fixture's directory of the same
  // name.
  const std::string home = std::getenv("HOME");
  const std::pair<const char*, std::string> cases[] = {
      {"~/code/app", home + "/code/app"}, {" ~ ", home}, {"~sam/app", "~sam/app"}, {"/srv/app", "/srv/app"}};
  for (const auto& [typed, stored] : cases) {
    SCOPED_TRACE(typed);
    auto item = create({{"kind", "project"}, {"title", "App"}, {"data", {{"path", typed}, {"status", "active"}}}});
    EXPECT_EQ(item["data"]["path"], stored);
    EXPECT_EQ(t->call("item_get", {{"id", item["id"]}}).json()["data"]["path"], stored);
  }
  // Only a project's folder: a note's data is the page's own.
  EXPECT_EQ(create({{"kind", "note"}, {"data", {{"path", "~/x"}}}})["data"]["path"], "~/x");
}

// Kinds are matched by exact case, and an empty kind is an error although a missing one means
// `note`. The lockbox is left locked here, which is what the secret case relies on.
TEST_F(ItemCommands, CreateRefusesBadInputAndStoresNothing) {
  const auto before = t->call("items_list").json().size();
  const struct {
    json input;
    std::string error;
  } cases[] = {
      {{{"kind", "Note"}}, "Unknown kind: Note"},
      {{{"kind", "NOTE"}}, "Unknown kind: NOTE"},
      {{{"kind", ""}}, "Unknown kind: "},
      {{{"kind", "secret"}, {"title", "x"}}, "The lockbox is locked."},
      {{{"title", 5}},
       "invalid args `input` for command `item_create`: invalid type: integer `5`, expected a string at key `title` in "
       "struct ItemInput"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.dump());
    auto r = t->call("item_create", {{"input", c.input}});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error(), c.error);
  }
  // One count after the loop covers all the cases: a single item stored by a refused create would
  // change it.
  EXPECT_EQ(t->call("items_list").json().size(), before);
}

TEST_F(ItemCommands, UpdateAppliesEachPatchAndTellsEveryWindow) {
  auto item = create({{"kind", "project"}, {"title", "P"}, {"body", "b"}, {"data", {{"path", "/x"}, {"n", {{"deep", 1}}}}}});
  const std::string id = item["id"];
  // The patches run in order on one item, so each expectation includes what earlier ones did. The
  // data patch keeps `path`, stores `gone` as null and replaces `n` whole, losing `deep`; the
  // array patch after it leaves that same data. A patch of `kind` is ignored, and the empty patch
  // still finds the title `New`.
  const struct {
    json patch;
    std::string key;
    json expected;
  } cases[] = {
      {{{"title", "  New  "}}, "title", "New"},
      {{{"body", " body "}}, "body", " body "},
      {{{"data", {{"gone", nullptr}, {"n", {{"other", 2}}}}}}, "data", {{"path", "/x"}, {"gone", nullptr}, {"n", {{"other", 2}}}}},
      {{{"data", json::array({1, 2})}}, "data", {{"path", "/x"}, {"gone", nullptr}, {"n", {{"other", 2}}}}},
      {{{"tags", {"B", "#b", "a"}}}, "tags", {"b", "a"}},
      {{{"pinned", true}}, "pinned", true},
      {{{"archived", true}}, "archived", true},
      {{{"kind", "note"}}, "kind", "project"},
      {json::object(), "title", "New"},
  };
  std::int64_t last = item["updatedAt"];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patch.dump());
    // Without this step the clock would stand still and `updatedAt` could not be strictly greater
    // than the last one, which is required even of patches that change no field.
    t->fake.clock.advance(std::chrono::milliseconds(5));
    t->fake.shell.clear_events();
    auto r = t->call("item_update", {{"id", id}, {"patch", c.patch}}, "quick");
    ASSERT_TRUE(r.ok) << r.body;
    auto got = r.json();
    EXPECT_EQ(got[c.key], c.expected);
    EXPECT_GT(got["updatedAt"].get<std::int64_t>(), last);
    last = got["updatedAt"];
    EXPECT_EQ(got["createdAt"], item["createdAt"]);
    EXPECT_EQ(t->call("item_get", {{"id", id}}).json(), got);
    auto sent = changes();
    ASSERT_EQ(sent.size(), 1u);
    // The label given as the third argument of `call` comes back as `from`, so a window can tell
    // its own change from another's.
    EXPECT_EQ(sent[0].payload, "{\"id\":\"" + id + "\",\"from\":\"quick\"}");
    // No target means the event is not addressed to one window.
    EXPECT_FALSE(sent[0].target.has_value());
  }
}

TEST_F(ItemCommands, UnknownIdsNoLongerExist) {
  const std::pair<const char*, json> calls[] = {
      {"item_get", {{"id", "nope"}}},
      {"item_update", {{"id", "nope"}, {"patch", json::object()}}},
      {"item_delete", {{"id", "nope"}}},
      {"bin_restore", {{"id", "nope"}}},
  };
  for (const auto& [name, args] : calls) {
    SCOPED_TRACE(name);
    auto r = t->call(name, args);
    EXPECT_EQ(r.error(), "That item no longer exists.");
  }
  EXPECT_TRUE(changes().empty());
}

TEST_F(ItemCommands, DeleteBinsTheItemAndCanBinItAgainLater) {
  const std::string id = create({{"title", "Bin me"}})["id"];
  auto r = t->call("item_delete", {{"id", id}}, "sticky-abc");
  ASSERT_TRUE(r.ok) << r.body;
  EXPECT_EQ(r.body, "null");
  auto sent = changes();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].payload, "{\"id\":\"" + id + "\",\"from\":\"sticky-abc\"}");
  auto binned = t->call("item_get", {{"id", id}}).json();
  EXPECT_EQ(binned["deletedAt"], 1750000000000);
  EXPECT_EQ(binned["updatedAt"], 1750000000000) << "binning leaves updatedAt alone";

  // Binning again is not refused but stamps the item anew: one second later gives 1750000000000 +
  // 1000.
  t->fake.clock.advance(std::chrono::seconds(1));
  ASSERT_TRUE(t->call("item_delete", {{"id", id}}).ok);
  EXPECT_EQ(t->call("item_get", {{"id", id}}).json()["deletedAt"], 1750000001000);
}

TEST_F(ItemCommands, LinksJoinTwoCreatedItems) {
  std::string a = create({{"title", "A"}})["id"];
  std::string b = create({{"title", "B"}})["id"];
  // Given as (b, a) but listed with the smaller id first. The ids are generated, so which one that
  // is has to be worked out below.
  ASSERT_TRUE(t->call("link_add", {{"a", b}, {"b", a}}).ok);
  const auto lo = std::min(a, b), hi = std::max(a, b);
  EXPECT_EQ(t->call("links_list").body,
            "[{\"a\":\"" + lo + "\",\"b\":\"" + hi + "\",\"createdAt\":1750000000000}]");
  EXPECT_EQ(t->call("link_add", {{"a", a}, {"b", a}}).error(), "An item can't link to itself.");
  // Removed with the ends in the opposite order to the add, which must still find the same link.
  ASSERT_TRUE(t->call("link_remove", {{"a", a}, {"b", b}}).ok);
  EXPECT_EQ(t->call("links_list").body, "[]");
}

}  // namespace
}  // namespace vesk::store
