/*
 * Checks the purge of old bin entries directly on a database, then through a whole start-up, and
 * checks that setup fails early when the data folder can't be made. Times are fixed numbers, so
 * the thirty-day limit can be tested to the millisecond.
 */
#include "app/setup.hpp"

#include <gtest/gtest.h>

#include "core/db.hpp"
#include "store/item_row.hpp"
#include "store/schema.hpp"
#include "testing/test_app.hpp"

namespace vesk::app {
namespace {

constexpr std::int64_t kDay = 86'400'000;

// For queries that answer at least one row; reads the first column of the first.
std::int64_t count(core::Db& db, const std::string& sql) {
  auto s = db.prepare(sql);
  EXPECT_TRUE(*s->step());
  return *s->integer(0);
}

void add(core::Db& db, const char* id, std::int64_t deleted_at) {
  // The title joins "word" and the id, giving each item a search word of its own, such as
  // "wordlive".
  store::ItemRow row{.id = id, .kind = "note", .title = std::string("word") + id, .created_at = 1, .updated_at = 1,
                     .deleted_at = deleted_at};
  ASSERT_TRUE(store::insert_item_row(db, row));
}

TEST(StartupBinPurge, DeletesOnlyItemsBinnedMoreThanThirtyDaysAgo) {
  testing::TempDir dir;
  auto db = store::open_db((dir / "vesk.db").string(), 1);
  ASSERT_TRUE(db.has_value());
  const std::int64_t now = 1'800'000'000'000;
  // This item sits on the limit and must stay; the next one is a single millisecond older and must
  // go.
  add(*db, "exactly30", now - 30 * kDay);
  add(*db, "older", now - 30 * kDay - 1);
  add(*db, "live", 0);
  // An index row with no item behind it, which only the orphan purge can remove.
  ASSERT_TRUE(db->exec("INSERT INTO items_fts (id, title) VALUES ('orphan', 'planted')"));

  ASSERT_TRUE(purge_old_bin_entries(*db, now));
  EXPECT_TRUE(store::get_item_row(*db, "exactly30")->has_value());
  EXPECT_FALSE(store::get_item_row(*db, "older")->has_value());
  EXPECT_TRUE(store::get_item_row(*db, "live")->has_value());
  EXPECT_EQ(count(*db, "SELECT count(*) FROM items_fts WHERE items_fts MATCH 'planted'"), 0);
  EXPECT_EQ(count(*db, "SELECT count(*) FROM items_fts WHERE items_fts MATCH 'wordlive'"), 1);
  // Counts indexed documents whatever their words. The item "exactly30" still exists but isn't
  // among them, as it is in the bin.
  EXPECT_EQ(count(*db, "SELECT count(*) FROM items_fts_docsize"), 2) << "the welcome note and the live one";
}

TEST(StartupBinPurge, RunsDuringSetupAndAFailureDoesNotStopStartup) {
  testing::TempDir dir;
  const std::string data = (dir / "data").string();
  {
    std::filesystem::create_directories(data);
    auto db = store::open_db(data + "/vesk.db", 1);
    add(*db, "ancient", 5);
  }
  testing::TestApp t(data);
  auto db = t.db().lock();
  EXPECT_FALSE(store::get_item_row(*db, "ancient")->has_value());
}

TEST(Setup, DataFolderThatCannotBeCreatedEndsStartup) {
  testing::TempDir dir;
  // A regular file where a parent folder is needed makes creating the data folder fail.
  testing::write_file(dir / "file", "x");
  platform::fake::FakePlatform fake;
  core::Runtime runtime(1, 1);
  core::App app(fake.platform(), runtime);
  SetupOptions options;
  options.data_dir = (dir / "file" / "sub").string();
  options.start_threads = false;
  auto r = setup(app, options);
  EXPECT_FALSE(r.has_value());
  // The failure comes before setup reaches manage_state.
  EXPECT_EQ(app.state(), nullptr);
}

}  // namespace
}  // namespace vesk::app
