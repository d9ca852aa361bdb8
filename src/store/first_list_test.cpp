/*
 * Checks that the list computed ahead is handed over at most once, and only while the rows and
 * keys it was read from are unchanged. Most tests run a whole app: they warm the list, change
 * something or nothing, then take it and compare it with a fresh read. A warming thread stays
 * inside drop_after until the list is taken or its keep runs out, so tests that start one take the
 * list before they join. The last two tests drive a bare FirstList without a database.
 */
#include "store/first_list.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "core/db.hpp"
#include "store/item.hpp"
#include "store/items.hpp"
#include "testing/test_app.hpp"

namespace vesk::store {
namespace {

using namespace std::chrono_literals;

// ASSERT_TRUE returns from this helper alone and needs it to be void; the calling test goes on
// after a failed seed.
void seed(testing::TestApp& t) {
  for (const char* title : {"Groceries", "Release notes"})
    ASSERT_TRUE(t.call("item_create", {{"input", {{"kind", "note"}, {"title", title}, {"body", "text"}}}}).ok);
}

// Warms on a thread of its own, as the program does, and waits until the list is ready.
std::thread warm(testing::TestApp& t, std::chrono::milliseconds keep = 60s) {
  std::thread warming(Items::warm_first_list, std::ref(*t.app), keep);
  // Polls 2000 times at 5 ms, so a warming that never gets ready fails after about ten seconds
  // instead of hanging.
  for (int i = 0; i < 2000 && testing::first_list(t.state()).phase() != FirstList::Phase::Ready; ++i)
    std::this_thread::sleep_for(5ms);
  // EXPECT and not ASSERT, as the thread must still reach the caller: destroying a joinable
  // std::thread ends the process.
  EXPECT_EQ(testing::first_list(t.state()).phase(), FirstList::Phase::Ready);
  return warming;
}

// Reads the list past the slot, so calling it while a warm list waits does not use that list up. A
// failed read gives an empty string.
std::string fresh(testing::TestApp& t) {
  auto list = Items::list_json(*t.app, false);
  return list ? std::move(*list).join() : "";
}

class FirstListTest : public ::testing::Test {
 protected:
  testing::TestApp t;
  void SetUp() override { seed(t); }
  std::thread warm(std::chrono::milliseconds keep = 60s) { return store::warm(t, keep); }
};

TEST_F(FirstListTest, TheWarmListAnswersTheFirstItemsListOnce) {
  std::thread warming = warm();
  const std::string expected = fresh(t);
  auto first = Items::take_first_list(*t.app);
  warming.join();  // taking it ends the wait at once
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(std::move(*first).join(), expected);
  EXPECT_FALSE(Items::take_first_list(*t.app).has_value()) << "only once";
  EXPECT_EQ(t.call("items_list").body, expected) << "later lists are read afresh";
}

TEST(FirstListMemory, TheWarmListLeavesThePageCacheEmpty) {
  testing::TestApp t;
  const std::string body(2000, 'x');
  for (int i = 0; i < 2000; ++i)
    ASSERT_TRUE(t.call("item_create", {{"input", {{"kind", "note"}, {"title", "T"}, {"body", body}}}}).ok);
  // SQLite reports the bytes its page cache holds now in `used`; the last argument 0 asks for no
  // reset.
  const auto cache_used = [&] {
    int used = 0;
    int high = 0;
    Items::with_db(t.state(), [&](core::Db& db) { sqlite3_db_status(db.raw(), SQLITE_DBSTATUS_CACHE_USED, &used, &high, 0); });
    return used;
  };
  // Without a full cache to begin with, the upper bound below would hold even if nothing were
  // released.
  ASSERT_GT(cache_used(), 1024 * 1024) << "the writes went through the cache";
  // Nobody takes it: the warming returns once its keep is over, with the cache emptied before.
  Items::warm_first_list(*t.app, 1ms);
  ASSERT_EQ(testing::first_list(t.state()).phase(), FirstList::Phase::Done);
  // 4 MB of bodies went through a cache that holds 8 MB; the schema's pages may stay.
  EXPECT_LT(cache_used(), 256 * 1024);
  EXPECT_EQ(t.call("items_list").body, fresh(t)) << "the next list reads the same rows";
}

TEST(FirstListChanges, AnyChangeSinceItWasReadSendsItsListAway) {
  // Each change gets an app of its own, because a slot leaves Idle once and never returns to it.
  const std::vector<std::pair<const char*, std::function<void(testing::TestApp&)>>> changes = {
      {"an item written through a command",
       [](testing::TestApp& t) {
         ASSERT_TRUE(t.call("item_create", {{"input", {{"kind", "note"}, {"title", "Later"}}}}).ok);
       }},
      {"a row changed by another connection",
       [](testing::TestApp& t) {
         // Another connection's commit leaves this one's total_changes alone; only data_version,
         // kept as `others` in the stamp, shows it.
         auto other = core::Db::open(t.data_dir() + "/vesk.db");
         ASSERT_TRUE(other);
         ASSERT_TRUE(other->exec("UPDATE items SET title = 'Changed elsewhere' WHERE title = 'Groceries'"));
       }},
  };
  for (const auto& [what, change] : changes) {
    testing::TestApp t;
    seed(t);
    std::thread warming = warm(t);
    // Read before the change, so the comparison below proves that the change really alters the
    // list.
    const std::string before = fresh(t);
    change(t);
    EXPECT_FALSE(Items::take_first_list(*t.app).has_value()) << what;
    warming.join();
    const std::string listed = t.call("items_list").body;
    EXPECT_NE(listed, before) << what;
    EXPECT_EQ(listed, fresh(t)) << what;
  }
}

TEST_F(FirstListTest, ALockboxKeyGoneSinceSendsItAway) {
  // Set up before the warming, so that its own writes are already in the stamp and cannot be what
  // sends the list away.
  ASSERT_TRUE(t.call("vault_setup", {{"password", "correct horse battery"}}).ok);
  std::thread warming = warm();
  ASSERT_TRUE(t.call("vault_lock").ok);
  EXPECT_FALSE(Items::take_first_list(*t.app).has_value());
  warming.join();
}

TEST_F(FirstListTest, AListNotTakenInTimeIsDroppedAndNoLaterWarmingBegins) {
  Items::warm_first_list(*t.app, 1ms);  // returns once the list is dropped
  EXPECT_EQ(testing::first_list(t.state()).phase(), FirstList::Phase::Done);
  EXPECT_FALSE(Items::take_first_list(*t.app).has_value());
  // begin() refuses because the phase is Done, not Idle.
  Items::warm_first_list(*t.app, 1ms);  // a second warming does nothing
  EXPECT_FALSE(Items::take_first_list(*t.app).has_value());
}

TEST(FirstList, TakingWaitsForTheComputationInProgress) {
  FirstList first;
  ASSERT_TRUE(first.begin());
  EXPECT_FALSE(first.begin());
  std::optional<std::pair<util::TextPieces, ListStamp>> taken;
  std::atomic<bool> asking{false};
  std::thread taker([&] {
    asking = true;
    taken = first.take();
  });
  // Whether the taker is already waiting or comes after, it must get the text, never nothing.
  while (!asking) std::this_thread::yield();
  // Distinct numbers and unlike flags make a swapped stamp field show in the comparison below.
  first.finish(util::TextPieces({}, {"[", "]"}, false), ListStamp{7, 3, 1, false, true});
  // `taken` is a plain variable written by the other thread; the join is what makes reading it
  // here sound.
  taker.join();
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(std::move(taken->first).join(), "[]");
  EXPECT_EQ(taken->second, (ListStamp{7, 3, 1, false, true}));
  EXPECT_FALSE(first.take().has_value());
}

TEST(FirstList, AFailedComputationLeavesNothingToTake) {
  FirstList first;
  ASSERT_TRUE(first.begin());
  // No text moves the slot from Computing to Done, so the take below returns at once instead of
  // waiting.
  first.finish(std::nullopt, {});
  EXPECT_FALSE(first.take().has_value());
}

}  // namespace
}  // namespace vesk::store
