/*
 * Exercises the search_all command end to end: items are created through item_create, agent
 * sessions are written as files in fixture homes, and the JSON reply is checked. Calling the
 * command by name covers argument parsing and field naming as well as ranking. Item hits are
 * expected first, then session hits with the project their folder belongs to. Some tests also
 * reach behind the command, setting key and lock state or reading the database to count writes and
 * indexed rows. The last test runs a search and note saves at the same time, to bound how long a
 * save waits.
 */
#include "search/search.hpp"

#include <gtest/gtest.h>

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "agents/codex_fixture.hpp"
#include "app/dispatcher.hpp"
#include "core/db.hpp"
#include "testing/key_state.hpp"
#include "testing/test_app.hpp"

namespace vesk::search {
namespace {

using agents::testing_support::AgentHomes;
using agents::testing_support::assistant_line;
using agents::testing_support::codex_meta;
using agents::testing_support::codex_response;
using agents::testing_support::user_line;

class SearchAll : public ::testing::Test {
 protected:
  AgentHomes homes;  // first: TestApp keeps the fixture home
  testing::TestApp t;

  // A failed create is recorded and gives an empty id, so the test carries on to its own checks.
  std::string create(const nlohmann::json& input) {
    auto r = t.call("item_create", {{"input", input}});
    EXPECT_TRUE(r.ok) << r.body;
    return r.ok ? r.json()["id"].get<std::string>() : "";
  }
  // A failed call also gives an empty array, but the failure is recorded first, so a test
  // expecting no hits still fails on an error.
  nlohmann::json search(const std::string& query, std::uint32_t limit = 20) {
    auto r = t.call("search_all", {{"query", query}, {"limit", limit}});
    EXPECT_TRUE(r.ok) << r.body;
    return r.ok ? r.json() : nlohmann::json::array();
  }
  // Keeps the reply's order, so comparing with a list of ids checks the ranking too.
  std::vector<std::string> ids(const nlohmann::json& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h["id"]);
    return out;
  }
  // Leaves out writes made under core::UncountedChanges, as the index refresh does; total_changes
  // below includes them. The db lock lasts for the one expression, so the next command can take
  // it.
  std::int64_t changes() { return t.db().lock()->counted_changes(); }
  std::int64_t total_changes() { return t.db().lock()->total_changes(); }
};

TEST_F(SearchAll, FindsItemsInClearRankedTitleOverBody) {
  const auto in_body = create({{"title", "Groceries"}, {"body", "buy zucchini today"}});
  const auto in_title = create({{"title", "Zucchini bread"}, {"body", "flour"}});
  const auto hits = search("zucchini");
  ASSERT_EQ(hits.size(), 2u);
  // The title match was created second but comes first, so creation order can't explain the
  // result.
  EXPECT_EQ(ids(hits), (std::vector<std::string>{in_title, in_body}));
  EXPECT_EQ(hits[0]["kind"], "item");
  EXPECT_EQ(hits[0]["itemKind"], "note");
  EXPECT_EQ(hits[1]["snippet"], "buy <mark>zucchini</mark> today");
  // Fields without a value are left out of the JSON altogether, not sent as null.
  EXPECT_FALSE(hits[0].contains("projectId"));
  EXPECT_FALSE(hits[0].contains("session"));
  EXPECT_GT(hits[0]["rank"].get<double>(), hits[1]["rank"].get<double>());
}

TEST_F(SearchAll, PrefixesDiacriticsAndEveryTermMustMatch) {
  const auto cafe = create({{"title", "Café opening hours"}});
  create({{"title", "Opening night"}});
  // "cafe" matches "Café" and "open" matches "opening"; "Opening night" has just one of the two
  // terms and must stay out.
  EXPECT_EQ(ids(search("cafe open")), (std::vector<std::string>{cafe}));
  EXPECT_EQ(ids(search("CAF")), (std::vector<std::string>{cafe}));
}

TEST_F(SearchAll, SecretsAndBinnedItemsAreNeverFoundArchivedOnesAre) {
  vesk::testing::vault(t.state()).lock()->key = util::SecureBytes(32);
  create({{"kind", "secret"}, {"title", "quasar login"}});
  const auto binned = create({{"title", "quasar binned"}});
  // The binned item still matches by its title, so leaving it out is up to the search.
  ASSERT_TRUE(t.call("item_delete", {{"id", binned}}).ok);
  const auto archived = create({{"title", "quasar archived"}, {"archived", true}});
  EXPECT_EQ(ids(search("quasar")), (std::vector<std::string>{archived}));
}

TEST_F(SearchAll, LimitRulesAndArguments) {
  for (int i = 0; i < 3; ++i) create({{"title", "widget " + std::to_string(i)}});
  // Limit 0 is raised to 1. Limit 1000 is lowered to 200, which still leaves room for all three
  // widgets.
  EXPECT_EQ(search("widget", 0).size(), 1u);
  EXPECT_EQ(search("widget", 2).size(), 2u);
  EXPECT_EQ(search("widget", 1000).size(), 3u);
  EXPECT_EQ(hit_limit(1000), 200u);
  // There is no default limit: leaving it out is an argument error, with the exact text compared.
  EXPECT_EQ(t.call("search_all", {{"query", "x"}}).error(),
            "invalid args `limit` for command `search_all`: command search_all missing required key limit");
  // Punctuation and spaces hold no term, which gives an empty list, not an error.
  EXPECT_EQ(search("  ?! ").size(), 0u);
}

TEST_F(SearchAll, ItemsSealedAtRestAreFoundByTheirOpenedText) {
  {
    // The inner block releases this lock before the commands below run, because search_all takes
    // the security mutex itself to get the data key.
    auto security = vesk::testing::security(t.state()).lock();
    security->config.encrypt_data = true;
    security->data_key = util::SecureBytes(32);
    randombytes_buf(security->data_key->data(), 32);
  }
  const auto two = create({{"title", "alpha beta"}, {"body", "has gamma inside"}});
  const auto tags = create({{"title", "Plain"}, {"body", "nothing"}, {"tags", {"alpha", "beta", "gamma"}}});
  // Each term must match, but not all in one field: the first item has alpha and beta in its title
  // and gamma in its body, the second has all three as tags.
  const auto hits = search("alpha beta gamma");
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(ids(hits), (std::vector<std::string>{two, tags}));
  EXPECT_EQ(hits[0]["rank"], 11.0);
  EXPECT_EQ(hits[1]["rank"], 1.0);
  // The snippet is taken from the body where that matches. With matches in tags alone, the title
  // stands in, without marks.
  EXPECT_EQ(hits[0]["snippet"], "has <mark>gamma</mark> inside");
  EXPECT_EQ(hits[1]["snippet"], "Plain");
  // Locked: the key is gone and search says so.
  vesk::testing::security(t.state()).lock()->locked = true;
  vesk::testing::security(t.state()).lock()->config.enabled = true;
  // A locked app answers with an error, so the caller can tell it from a search that found
  // nothing.
  EXPECT_EQ(t.call("search_all", {{"query", "alpha"}, {"limit", 5}}).error(), "Vesk is locked.");
}

TEST_F(SearchAll, SessionsOfBothAgentsFollowTheItemsWithTheirProject) {
  // The path ends in a slash while the session's cwd below does not; the two must still be
  // matched. "Shop" lacks the search word, so the project is not a hit itself.
  const auto project = create({{"kind", "project"}, {"title", "Shop"}, {"data", {{"path", "/work/shop/"}}}});
  create({{"title", "nebula notes"}});
  homes.session("-work-shop", "c1",
                {user_line("Chart the nebula drift", R"("cwd":"/work/shop","sessionId":"c1")"), assistant_line("Done.")},
                1'700'000'000'000);
  homes.codex_file("sessions/2024/03/01/rollout-2024-03-01T00-00-00-x1.jsonl",
                   {codex_meta("x1", "/elsewhere"), codex_response("user", "nebula question"),
                    codex_response("assistant", "an answer")},
                   1'700'000'100'000);
  const auto hits = search("nebula");
  ASSERT_EQ(hits.size(), 3u) << hits.dump();
  EXPECT_EQ(hits[0]["kind"], "item");
  EXPECT_EQ(hits[1]["kind"], "session");
  EXPECT_EQ(hits[2]["kind"], "session");
  // The order of the two sessions is not fixed here, so they are told apart by id: c1 ran in the
  // project's folder, x1 in /elsewhere.
  for (const auto& h : {hits[1], hits[2]}) {
    EXPECT_FALSE(h.contains("itemKind"));
    ASSERT_TRUE(h.contains("session"));
    if (h["id"] == "c1") EXPECT_EQ(h["projectId"], project);
    else EXPECT_FALSE(h.contains("projectId")) << h.dump();
  }
}

TEST_F(SearchAll, ARepeatedSearchWritesNothingAndNeverCountsAsAChange) {
  homes.session("-w", "c1", {user_line("orbit question", R"("cwd":"/w")")}, 1'700'000'000'000);
  const auto before = changes();
  ASSERT_EQ(search("orbit").size(), 1u);
  EXPECT_EQ(changes(), before) << "indexing sessions must not trigger a backup";
  // Taken after the first search, which had to index the session, so the difference covers the
  // repeat alone.
  const auto written = total_changes();
  ASSERT_EQ(search("orbit").size(), 1u);
  EXPECT_EQ(total_changes(), written) << "an unchanged session was written again";
  // A grown session is re-indexed and found by its new words.
  homes.session("-w", "c1", {user_line("orbit question", R"("cwd":"/w")"), user_line("then apogee")}, 1'700'000'500'000);
  // The file's new size and time differ from the indexed ones, which is what marks it as changed.
  EXPECT_EQ(search("apogee").size(), 1u);
  // A deleted session loses its rows.
  std::filesystem::remove(homes.projects() / "-w" / "c1.jsonl");
  EXPECT_EQ(search("orbit").size(), 0u);
  auto db = t.db().lock();
  // Counts can't be negative, so a sum of 0 proves that both tables are empty.
  auto rows = db->prepare("SELECT (SELECT count(*) FROM session_index) + (SELECT count(*) FROM sessions_fts)");
  ASSERT_TRUE(*rows->step());
  EXPECT_EQ(*rows->integer(0), 0);
}

TEST_F(SearchAll, NoteSavesAnswerWhileTheFirstSearchIndexesSessions) {
  using Clock = std::chrono::steady_clock;
  // Enough text that indexing takes many batches even on a fast machine.
  constexpr int kSessions = 600;
  // Each session has about 36 KB of prompts, above the 32,768 bytes that are indexed. Six or seven
  // such texts fill a batch of 192 KB, so 600 sessions take more than 80 batches.
  std::vector<std::string> lines{user_line("nebula drift", R"("cwd":"/w")")};
  for (int i = 0; i < 40; ++i) lines.push_back(user_line("nebula drift " + std::string(900, 'a' + i % 26)));
  for (int n = 0; n < kSessions; ++n) homes.session("-w" + std::to_string(n % 20), "s" + std::to_string(n), lines);
  const auto note = create({{"title", "draft"}});
  // Counts in the content table, one row per indexed session. It takes db for itself, so it sees
  // whole batches only.
  auto indexed = [&] {
    auto db = t.db().lock();
    auto rows = db->prepare("SELECT count(*) FROM sessions_fts_content");
    return *rows->step() ? *rows->integer(0) : 0;
  };

  std::atomic<bool> answered = false;
  std::optional<core::Reply> reply;
  const auto started = Clock::now();
  ASSERT_TRUE(app::dispatch(*t.app, "search_all", {{"query", "nebula"}, {"limit", 20}}, "main", [&](core::Reply r) {
    // The reply is stored before the flag is set, so code that sees answered as true can read it.
    reply = std::move(r);
    answered = true;
  }));
  while (indexed() == 0 && !answered) std::this_thread::sleep_for(std::chrono::milliseconds(2));

  // Save over and over while the index fills; each save may wait for one batch, never the build.
  std::vector<double> waits;
  while (!answered && waits.size() < 200) {
    const auto before = Clock::now();
    ASSERT_TRUE(t.call("item_update", {{"id", note}, {"patch", {{"body", "saved " + std::to_string(waits.size())}}}}).ok);
    if (answered) break;  // this one may have waited for the tail of the search
    waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
  }
  while (!answered) t.fake.shell.pump_until([&] { return answered.load(); });
  const double build_ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();

  ASSERT_TRUE(reply->ok) << reply->body;
  const auto hits = nlohmann::json::parse(reply->body);
  EXPECT_EQ(hits.size(), 20u) << "the first search answers from the whole index";
  EXPECT_EQ(indexed(), kSessions);
  ASSERT_GE(waits.size(), 3u) << "saves waited for the whole build (" << build_ms << " ms)";
  // Sorting puts the median in the middle and the slowest save at the back.
  std::sort(waits.begin(), waits.end());
  // Bounds relative to the build, so a loaded machine slows both alike; the median keeps one
  // stall from failing the test.
  const double median = waits[waits.size() / 2];
  // With a build of 2,000 ms, the median save must stay below 200 ms and the slowest below 1,000
  // ms.
  EXPECT_LT(median, build_ms / 10) << "build " << build_ms << " ms, slowest save " << waits.back() << " ms";
  EXPECT_LT(waits.back(), build_ms / 2) << "a save waited for most of the build";
}

}  // namespace
}  // namespace vesk::search
