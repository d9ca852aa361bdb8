// The store keeps writing only to the file its path still names: a sync tool or a copy that
// replaces vesk.db, or a deletion, must not leave every later change answered and then lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/db.hpp"
#include "store/schema.hpp"
#include "testing/isolated_home.hpp"
#include "testing/test_app.hpp"

namespace vesk::store {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestApp;

// Each case starts from a fresh home and store and makes one saved item first, so the refusals
// that follow come from the change to the file and not from a store that never worked.
TEST(DatabaseFile, WritesStopWithASentenceOnceTheFileIsReplacedOrGone) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& db)> change;
  } cases[] = {
      {"replaced by another store",
       [](const fs::path& db) {
         const fs::path other = db.parent_path() / "other.db";
         {
           // The inner block closes this connection before the rename.
           auto d = open_db(other.string(), 1);
           ASSERT_TRUE(d);
           // In rollback-journal mode the committed data sits in the main file alone, so renaming
           // that one file moves a whole store.
           ASSERT_TRUE(d->exec("PRAGMA journal_mode = DELETE"));
         }
         fs::rename(other, db);
       }},
      {"deleted", [](const fs::path& db) { fs::remove(db); }},
      {"moved away", [](const fs::path& db) { fs::rename(db, db.string() + ".moved"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root;
    const testing::IsolatedHome home(root.path());
    TestApp t((root / "data").string());
    auto before = t.call("item_create", {{"input", {{"title", "kept"}}}});
    ASSERT_TRUE(before.ok) << before.body;
    // The app still has its connection open here.
    c.change(t.state().db_path);

    auto note = t.call("item_create", {{"input", {{"title", "would be lost"}}}});
    EXPECT_EQ(note.error(), core::kDatabaseFileGone);
    auto edit = t.call("item_update", {{"id", before.json()["id"]}, {"patch", {{"title", "renamed"}}}});
    EXPECT_EQ(edit.error(), core::kDatabaseFileGone);
    // Settings take another command than items, so this shows the refusal is not tied to item
    // writes.
    auto settings = t.call("settings_set", {{"settings", {{"autoLockMinutes", 3}}}});
    EXPECT_EQ(settings.error(), core::kDatabaseFileGone);
    // The list may succeed or fail; only its text matters here.
    auto listed = t.call("items_list");
    EXPECT_EQ(listed.body.find("would be lost"), std::string::npos) << "nothing shows what was not saved";
  }
}

TEST(DatabaseFile, TheWatchMovesWithTheConnection) {
  TempDir root;
  const fs::path file = root / "plain.db";
  auto db = core::Db::open(file.string());
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->exec("CREATE TABLE t(a); INSERT INTO t VALUES (1)"));
  core::Db moved = std::move(*db);  // the watch goes with the connection
  // Writing works while the path is intact, which pins the later refusal on the removal.
  ASSERT_TRUE(moved.exec("BEGIN; INSERT INTO t VALUES (2); COMMIT"));
  fs::remove(file);
  auto refused = moved.exec("INSERT INTO t VALUES (3)");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), core::kDatabaseFileGone);
}

}  // namespace
}  // namespace vesk::store
