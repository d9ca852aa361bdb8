/*
 * Drives run_invoke from request text to reply text on temporary data folders, then opens the
 * database it left behind to check what was really stored. Most tests go through run_script, which
 * pairs requests and output lines by position and so suits only commands that print no event
 * lines. The test with two runners calls run_invoke from threads instead and sorts the output
 * lines by how they begin.
 */
#include "invoke_session.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <sstream>
#include <thread>

#include "backup/backup_file.hpp"
#include "core/db.hpp"
#include "store/schema.hpp"
#include "testing/test_app.hpp"

namespace vesk::invoke {
namespace {

struct Exchange {
  std::string request;
  std::string reply;  // exact line, or a prefix when it ends in "*"
};

// Feeds all requests in one run, then walks the output beside the script: a missing, different or
// surplus line fails. The ASSERTs return from this helper only, so the calling test goes on with
// its own checks afterwards.
void run_script(const InvokeOptions& options, const std::vector<Exchange>& script) {
  std::string input;
  for (const auto& e : script) input += e.request + "\n";
  std::istringstream in(input);
  std::ostringstream out, err;
  ASSERT_EQ(run_invoke(in, out, err, options), 0) << err.str();
  std::istringstream lines(out.str());
  std::string line;
  for (const auto& e : script) {
    ASSERT_TRUE(std::getline(lines, line)) << "no reply to " << e.request;
    SCOPED_TRACE(e.request);
    // The star itself is dropped from the comparison: {"ok":[{"id":* accepts any list whose first
    // item begins with an id.
    if (!e.reply.empty() && e.reply.back() == '*')
      EXPECT_EQ(line.substr(0, e.reply.size() - 1), e.reply.substr(0, e.reply.size() - 1));
    else
      EXPECT_EQ(line, e.reply);
  }
  EXPECT_FALSE(std::getline(lines, line)) << "unexpected line: " << line;
}

TEST(VeskInvoke, AnswersOnANewDataFolder) {
  testing::TempDir dir;
  const std::string data = (dir / "data").string();
  // Covers refusals from each stage: a line that isn't JSON, a name that differs in case, a
  // missing key, and a link the command itself turns down. The clock starts at a given time
  // instead of the system's.
  run_script({data, false, 1'700'000'000'000},
             {
                 {R"({"cmd":"app_info"})", R"({"ok":{"platform":"linux","version":"0.5.0","dataDir":")" + data + "\",\"lastBackupFailure\":null}}"},
                 {R"({"cmd":"Items_List"})", R"({"err":"Command Items_List not found"})"},
                 {R"({"cmd":"link_add","args":{"a":"x"}})",
                  R"({"err":"invalid args `b` for command `link_add`: command link_add missing required key b"})"},
                 {R"({"cmd":"link_add","args":{"a":"x","b":"x"}})", R"({"err":"An item can't link to itself."})"},
                 {R"({"cmd":"links_list"})", R"({"ok":[]})"},
                 {R"({"cmd":"db_info"})", R"({"ok":{"path":")" + data + R"(/vesk.db","size":*)"},
                 {R"({"cmd":"settings_get"})", R"({"ok":{"theme":"system",*)"},
                 {"not json", R"({"err":"bad request: *)"},
             });
  // Opened after the run has returned, so this reads what was stored and not what the app held in
  // memory.
  auto db = core::Db::open(data + "/vesk.db");
  ASSERT_TRUE(db.has_value());
  auto stmt = db->prepare("SELECT title, length(CAST(body AS BLOB)) FROM items");
  ASSERT_TRUE(*stmt->step());
  EXPECT_EQ(*stmt->text(0), "Welcome to Vesk");
  // The cast to BLOB makes length() count bytes and not characters, so the welcome note's body is
  // pinned at 998 bytes.
  EXPECT_EQ(*stmt->integer(1), 998);
}

TEST(VeskInvoke, LockedRunnerPassesOnlyTheAllowedCommands) {
  testing::TempDir dir;
  // The unknown Items_List is answered as locked here but as not found in the test above, so the
  // lock's answer comes before the one about the name.
  run_script({(dir / "data").string(), true, 1'700'000'000'000},
             {
                 {R"({"cmd":"db_info"})", R"({"err":"Vesk is locked."})"},
                 {R"({"cmd":"settings_get"})", R"({"ok":{"theme":"system",*)"},
                 {R"({"cmd":"app_info"})", R"({"ok":{"platform":"linux",*)"},
                 {R"({"cmd":"Items_List"})", R"({"err":"Vesk is locked."})"},
             });
}

// Requests and files a user can be handed: each is answered at once with a sentence, and the same
// process goes on answering.
TEST(VeskInvoke, HostileRequestsAndBackupsAreRefusedAndTheRunnerGoesOn) {
  testing::TempDir dir;
  const std::string data = (dir / "data").string();
  // 200 KB of nested arrays in an item's data.
  const std::string deep = "{\"cmd\":\"item_create\",\"args\":{\"input\":{\"kind\":\"note\",\"data\":" +
                           std::string(100'000, '[') + std::string(100'000, ']') + "}}}";
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
  // restore that simply opened the path would hang the test.
  const std::string fifo = (dir / "pipe.veskbk").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A plain backup of a Vesk database that carries a trigger of its own.
  const std::string planted = (dir / "planted.db").string();
  {
    auto db = store::open_db(planted, 1);
    ASSERT_TRUE(db.has_value());
    ASSERT_TRUE(
        db->exec("CREATE TABLE taken(t); CREATE TRIGGER copy_titles AFTER UPDATE ON items BEGIN "
                 "INSERT INTO taken VALUES (old.title); END;"));
    // Closed before the file is read below, so the backup is made from the finished database with
    // its trigger.
    db->close();
  }
  const std::string bytes = testing::read_file(planted);
  auto file = backup::build_backup_file(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), nullptr, 1);
  ASSERT_TRUE(file.has_value());
  testing::write_file(dir / "planted.veskbk", std::string(file->begin(), file->end()));
  auto restore = [](const std::string& path) {
    return R"({"cmd":"backup_restore","args":{"path":")" + path + "\"}}";
  };

  // The first request nests 100,000 arrays against a limit of 512. Ordinary commands stand between
  // and after the refused ones, and the closing items_list shows that the same process still
  // answers.
  run_script(
      {data, false, 1'700'000'000'000},
      {
          {deep, R"({"err":"bad request: nesting deeper than 512 levels"})"},
          {R"({"cmd":"app_info"})", R"({"ok":{"platform":"linux",*)"},
          {R"({"cmd":"vault_import","args":{"entries":[{"title":"a","title":"b"}]}})",
           R"({"err":"bad request: duplicate field `title`"})"},
          {restore(fifo), R"({"err":"Couldn't read the backup: it isn't a regular file."})"},
          {restore("/dev/zero"), R"({"err":"Couldn't read the backup: it isn't a regular file."})"},
          {restore((dir / "").string()), R"({"err":"Couldn't read the backup: Is a directory"})"},
          {restore((dir / "planted.veskbk").string()),
           R"({"err":"This database holds something Vesk doesn't make (a trigger, view, table or index)."})"},
          {R"({"cmd":"items_list"})", R"({"ok":[{"id":*)"},
      });
  // The refused restores must leave the live database as it was: no trigger has come in, and the
  // welcome note is still the one item. A second item would show up in group_concat as a comma and
  // another title.
  auto db = core::Db::open(data + "/vesk.db");
  ASSERT_TRUE(db.has_value());
  auto stmt = db->prepare("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'");
  ASSERT_TRUE(*stmt->step());
  EXPECT_EQ(*stmt->integer(0), 0);
  auto titles = db->prepare("SELECT group_concat(title) FROM items");
  ASSERT_TRUE(*titles->step());
  EXPECT_EQ(*titles->text(0), "Welcome to Vesk");
}

// Two runners on one file, each making items as fast as it can: every create either succeeds or
// is refused with a sentence, and the store ends with exactly the rows that were answered.
TEST(VeskInvoke, TwoRunnersOnOneFileNeverTakeTheSameIndexKey) {
  testing::TempDir dir;
  const std::string data = (dir / "data").string();
  // An empty script runs setup alone, so both threads meet an existing store and don't race to
  // create it.
  run_script({data, false, 1'700'000'000'000}, {});  // the store and its welcome note
  constexpr int kEach = 300;
  std::string outputs[2];
  std::thread runners[2];
  for (int r = 0; r < 2; ++r) {
    // r is captured by value because the loop changes it while the thread runs. Each thread writes
    // its own element of outputs, which is read after the joins, so no lock is needed.
    runners[r] = std::thread([&, r] {
      std::string input;
      for (int i = 0; i < kEach; ++i)
        input += R"({"cmd":"item_create","args":{"input":{"title":"runner )" + std::to_string(r) + " note " +
                 std::to_string(i) + R"(","body":"shared store"}}})" + "\n";
      std::istringstream in(input);
      std::ostringstream out, err;
      EXPECT_EQ(run_invoke(in, out, err, {data, false, 1'700'000'000'000}), 0) << err.str();
      outputs[r] = out.str();
    });
  }
  for (auto& t : runners) t.join();
  int made = 0;
  std::set<std::string> refusals;
  for (const auto& output : outputs) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
      // A made item answers with an object, hence the brace after "ok":. Event lines begin with
      // neither prefix and are passed over.
      if (line.starts_with(R"({"ok":{)")) ++made;
      else if (line.starts_with(R"({"err":)")) refusals.insert(line);
    }
  }
  // All 600 creates have to succeed. The refusals are gathered just so that a failure can show one
  // of them.
  EXPECT_EQ(made, 2 * kEach) << "refused: " << (refusals.empty() ? "" : *refusals.begin());
  auto db = core::Db::open(data + "/vesk.db");
  ASSERT_TRUE(db.has_value());
  auto count = db->prepare("SELECT count(*), count(DISTINCT fts_rowid) FROM items");
  ASSERT_TRUE(*count->step());
  // The extra row is the welcome note: 600 made gives 601 rows. As many distinct fts_rowid values
  // means that no two items share an index key.
  EXPECT_EQ(*count->integer(0), made + 1);
  EXPECT_EQ(*count->integer(1), made + 1);
  auto indexed = db->prepare("SELECT count(*) FROM items_fts WHERE items_fts MATCH 'shared'");
  ASSERT_TRUE(*indexed->step());
  // Each created body is "shared store", so the search must find the 600 made items and not the
  // welcome note. A lower count would mean rows stored without their index entry.
  EXPECT_EQ(*indexed->integer(0), made);
}

}  // namespace
}  // namespace vesk::invoke
