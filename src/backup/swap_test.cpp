/*
 * Runs whole restores on real files in a temporary folder and checks which database is live, and
 * which is on disk, after a refused file operation, a blocked checkpoint or a killed process. The
 * live database and the backup differ in one title, so comparing the sorted titles with kOld and
 * kNew tells which of the two files was opened. The first two tests restore in this process on a
 * SwapScene; the last forks a child, stops it ahead of one file operation, kills it there and
 * moves on by one operation until a child gets through.
 */
#include "backup/swap.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "backup/restore.hpp"
#include "backup/snapshot.hpp"
#include "backup/test_support.hpp"
#include "backup/writer.hpp"
#include "store/schema.hpp"

namespace vesk::backup {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestApp;

// In the order titles_in returns them: by bytes, where "W" comes before "f" and "o".
const std::vector<std::string> kOld = {"Welcome to Vesk", "old note"};
const std::vector<std::string> kNew = {"Welcome to Vesk", "from the backup"};

// A live database holding kOld and a backup file holding kNew.
struct SwapScene {
  // Declared first and so destroyed last: the folder outlives the app whose database lies in it.
  TempDir root;
  std::optional<TestApp> t;
  fs::path backup;

  std::optional<vesk::testing::IsolatedHome> isolated_;  // restored when the test ends
  // The export has to come before the UPDATE. The backup then holds "from the backup" while the
  // live row, the same one, reads "old note".
  SwapScene() {
    isolated_.emplace(root.path());
    backup::test::reset_auto_backup_state();
    t.emplace((root / "data").string());
    backup::test::configure(*t, {{"backupFolder", (root / "copies").string()}});
    backup::test::add_note(*t, "from the backup");
    backup = root / "b.veskbk";
    EXPECT_TRUE(t->call("backup_export", {{"path", backup.string()}}).ok);
    auto db = t->db().lock();
    EXPECT_TRUE(db->exec("UPDATE items SET title = 'old note' WHERE title = 'from the backup'"));
  }
  std::string db() { return t->state().db_path; }
};

TEST(RestoreSwap, AFailureAtEveryStepLeavesAUsableDatabase) {
  struct Case {
    const char* name;
    // Names as ScriptedOps builds them, with the file an operation starts from: "link:vesk.db"
    // refuses the link from vesk.db to vesk.db.bak. "flush:" has no file name.
    std::set<std::string> failing;
    bool corrupt = false;
    const char* error;  // null: the restore succeeds
    bool placeholder = false;
  } cases[] = {
      {"hard link refused: a flushed copy is kept", {"link:vesk.db"}, false, nullptr},
      {"no link and no copy: nothing moves", {"link:vesk.db", "copy:vesk.db"}, false, "injected failure"},
      {"stale log not removed", {"remove:vesk.db-wal", "remove:vesk.db-shm"}, false, nullptr},
      {"old .bak not removable", {"remove:vesk.db.bak"}, false, nullptr},
      {"folder flush fails", {"flush:"}, false, nullptr},
      {"rename of the restore copy fails", {"rename:vesk.db.restore"}, false, "injected failure"},
      {"restore copy unwritable", {"write:vesk.db.restore"}, false, "injected failure"},
      {"restored file does not open", {}, true, "Database error: file is not a database"},
      {"and the roll-back cannot move it back", {"rename:vesk.db.bak"}, true, "Database error: file is not a database",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SwapScene s;
    backup::test::ScriptedOps ops;
    ops.failing = c.failing;
    // The restore copy is renamed into place and then overwritten with junk, so open_db fails and
    // the roll-back renames vesk.db.bak to vesk.db. With "rename:vesk.db.bak" refused as well,
    // vesk.db stays junk, the reopen fails too and the placeholder remains.
    ops.corrupt_restored_file = c.corrupt;
    const auto result = restore_backup(*s.t->app, s.backup.string(), nullptr, ops);
    if (c.error == nullptr) {
      ASSERT_TRUE(result) << result.error().text();
      EXPECT_EQ(backup::test::titles(*s.t), kNew);
      EXPECT_EQ(backup::test::titles_in_file(s.db() + ".bak"), kOld);
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().text(), c.error);
    }
    if (c.error != nullptr && !c.placeholder) {
      EXPECT_EQ(backup::test::titles(*s.t), kOld);
      backup::test::add_note(*s.t, "still writable");
      // The two titles of kOld and the note just added: the slot holds a connection that can
      // write, not just one that reads.
      EXPECT_EQ(backup::test::titles(*s.t).size(), 3u);
      EXPECT_FALSE(lock_auto_backup_state()->halted);
    }
    if (c.placeholder) {
      // No database in the slot: every copy is refused, so nothing prunes the good copies.
      EXPECT_TRUE(lock_auto_backup_state()->halted);
      EXPECT_EQ(auto_backup_pass(*s.t->app), PassOutcome::Halted);
      EXPECT_EQ(s.t->call("backup_now").error(), kDatabaseUnavailable);
      EXPECT_EQ(s.t->call("backup_db", {{"dest", (s.root / "x.db").string()}}).error(), kDatabaseUnavailable);
      EXPECT_EQ(s.t->call("backup_restore", {{"path", s.backup.string()}}).error(), kDatabaseUnavailable);
      EXPECT_EQ(backup::test::titles_in_file(s.db() + ".bak"), kOld);  // the previous file survives
    } else {
      // Whatever happened, the file on disk opens as start-up would open it.
      auto fresh = store::open_db(s.db(), 1);
      ASSERT_TRUE(fresh) << fresh.error().text();
    }
  }
}

TEST(RestoreSwap, ACheckpointThatCannotFinishRefusesTheSwap) {
  SwapScene s;
  {
    auto db = s.t->db().lock();
    // Keeps SQLite from moving the commits into the main file by itself, so they are still in the
    // log when the swap makes its checkpoint.
    ASSERT_TRUE(db->exec("PRAGMA wal_autocheckpoint = 0"));
    // The checkpoint waits 20 ms for the reader below before it reports busy, which keeps the test
    // short.
    sqlite3_busy_timeout(db->raw(), 20);
  }
  backup::test::add_note(*s.t, "only in the log");
  auto reader = core::Db::open(s.db());
  // BEGIN alone takes no snapshot; the SELECT does, and the open transaction then holds it. The
  // note added next lies past it, so a TRUNCATE checkpoint can't empty the log.
  ASSERT_TRUE(reader && reader->exec("BEGIN; SELECT count(*) FROM items;"));
  backup::test::add_note(*s.t, "past the reader's snapshot");
  auto result = restore_backup(*s.t->app, s.backup.string(), nullptr, system_file_ops());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ErrorKind::Database);
  // The two titles of kOld and both notes. The checkpoint is refused before the slot is exchanged,
  // so the live connection was never closed.
  EXPECT_EQ(backup::test::titles(*s.t).size(), 4u);
  EXPECT_FALSE(fs::exists(s.db() + ".bak"));
}

// The child restores and stops before file operation number `kill_at`; the parent kills it there.
// Returns false when the child finished before reaching that step.
bool restore_killed_at(const fs::path& data, const fs::path& backup, std::size_t kill_at) {
  // The child sends one byte when it has stopped. If it ends without stopping, its end of the pipe
  // closes and the parent reads end of file instead.
  int pipefd[2];
  if (::pipe(pipefd) != 0) return false;
  const pid_t child = ::fork();
  // The child leaves through _exit on every path, so it never returns into the test runner and
  // runs no destructors of objects copied from the parent.
  if (child == 0) {
    ::close(pipefd[0]);
    TestApp t(data.string());
    {  // the live state differs from the backup only by a commit still in the log
      auto db = t.db().lock();
      if (!db->exec("PRAGMA wal_autocheckpoint = 0") ||
          !db->exec("UPDATE items SET title = 'old note' WHERE title = 'from the backup'"))
        ::_exit(3);
    }
    backup::test::ScriptedOps ops;
    std::size_t n = 0;
    // Runs ahead of the operation, so with kill_at 2 operations 0 and 1 are done and the third is
    // not begun.
    ops.before = [&](const std::string&) {
      if (n++ == kill_at) {
        (void)!::write(pipefd[1], "k", 1);
        // pause returns after a handled signal; the loop keeps the child here until SIGKILL.
        for (;;) ::pause();
      }
    };
    (void)restore_backup(*t.app, backup.string(), nullptr, ops);
    ::_exit(0);
  }
  ::close(pipefd[1]);
  char mark = 0;
  // The parent's own write end must be closed by now, or this read would never see end of file.
  const bool reached = ::read(pipefd[0], &mark, 1) == 1;
  ::close(pipefd[0]);
  if (reached) ::kill(child, SIGKILL);
  // Waiting also makes sure that the child and its file locks are gone before the caller opens the
  // database.
  int status = 0;
  ::waitpid(child, &status, 0);
  return reached;
}

TEST(RestoreSwap, AProcessKilledMidSwapLeavesADatabaseThatOpens) {
  std::size_t step = 0;
  for (;; ++step) {
    SCOPED_TRACE(step);
    TempDir root;
    const vesk::testing::IsolatedHome isolated(root.path());
    const fs::path data = root / "data";
    const fs::path backup = root / "b.veskbk";
    {
      // This app is closed before the fork: an SQLite connection must not be carried into a child
      // process.
      backup::test::reset_auto_backup_state();
      TestApp t(data.string());
      backup::test::add_note(t, "from the backup");
      ASSERT_TRUE(t.call("backup_export", {{"path", backup.string()}}).ok);
    }
    const bool killed = restore_killed_at(data, backup, step);
    auto reopened = store::open_db((data / "vesk.db").string(), 1);
    ASSERT_TRUE(reopened) << reopened.error().text();
    const auto found = backup::test::titles_in(*reopened);
    EXPECT_TRUE(found == kOld || found == kNew) << ::testing::PrintToString(found);
    if (!killed) {
      EXPECT_EQ(found, kNew);
      break;
    }
  }
  // The loop stops at the first step no child reached, so step equals the number of operations.
  // The swap alone has 8 when all goes well: four removals, a link, a rename and two folder
  // flushes.
  EXPECT_GE(step, 8u);  // every file operation of the restore was a kill point
}

}  // namespace
}  // namespace vesk::backup
