/*
 * Tests the listing on real files in a temporary folder. Each backup is framed by hand with a
 * chosen header time, and the last-write time can be set apart from it, so the time that comes
 * back shows which of the two was used. Results are compared as ordered pairs of name and time,
 * which checks the filter, the fallback and the sort at once.
 */
#include "backup/backup_list.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "backup/backup_file.hpp"
#include "testing/test_app.hpp"

namespace vesk::backup {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

class BackupListing : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path folder = dir / "copies";
  void SetUp() override { fs::create_directories(folder); }

  // `pad` adds that many characters under a key the header reader ignores, which makes the header
  // longer without making it invalid.
  fs::path write_backup(const std::string& name, std::int64_t created_ms, std::size_t pad = 0) {
    std::string header = R"({"version":1,"createdMs":)" + std::to_string(created_ms) + R"(,"app":"0.5.0","encrypted":false)";
    if (pad) header += ",\"pad\":\"" + std::string(pad, 'x') + "\"";
    header += "}";
    std::string file = "VESKBK1";
    for (int s = 0; s < 32; s += 8) file.push_back(static_cast<char>(header.size() >> s));
    testing::write_file(folder / name, file + header + "payload");
    return folder / name;
  }
  // Sets the file's last-write time to Unix milliseconds.
  void set_mtime(const fs::path& p, std::int64_t ms) {
    const auto sys = std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(ms));
    fs::last_write_time(p, std::chrono::file_clock::from_sys(sys));
  }
};

TEST_F(BackupListing, NamesKindsAndTimesDecideWhatIsListed) {
  write_backup("a.veskbk", 5000);
  write_backup("b.veskbk", 5000);  // same time: b before a
  write_backup("c.veskbk", 9000);
  // The right extension on a file that is no backup: it is still listed, with the last-write time
  // set below.
  testing::write_file(folder / "notes.veskbk", "just some text");
  set_mtime(folder / "notes.veskbk", 7000);
  // If this header were read, 99999 would put the file first. With 5000 bytes of padding the read
  // stops inside the header, so the file time of 1000 puts it last.
  const auto wide = write_backup("wide.veskbk", 99999, 5000);  // header ends past 4096 bytes
  set_mtime(wide, 1000);
  write_backup(".veskbk", 1);
  write_backup("upper.VESKBK", 1);
  write_backup("longer.veskbkx", 1);
  write_backup("noext", 1);
  write_backup("half.veskbk.partial", 1);
  fs::create_directories(folder / "old.veskbk");
  // Following the link would list c.veskbk a second time under another name.
  fs::create_symlink(folder / "c.veskbk", folder / "link.veskbk");
  write_backup(std::string("bad\xff name.veskbk"), 3000);

  std::vector<std::pair<std::string, std::int64_t>> got;
  for (const auto& e : list_backups(folder)) got.emplace_back(e.file.filename().string(), e.when_ms);
  const std::vector<std::pair<std::string, std::int64_t>> want = {
      {"c.veskbk", 9000}, {"notes.veskbk", 7000}, {"b.veskbk", 5000}, {"a.veskbk", 5000},
      {std::string("bad\xff name.veskbk"), 3000}, {"wide.veskbk", 1000}};
  EXPECT_EQ(got, want);

  const auto entries = list_backups(folder);
  EXPECT_EQ(entries[1].size, 14u);
  // The byte 0xff is not valid UTF-8, so the text path shows U+FFFD in its place, while `file`
  // above still has the original byte.
  EXPECT_EQ(entries[4].path, (folder / "bad\xef\xbf\xbd name.veskbk").string());
  // Parsing and dumping both sides sorts the keys, so this compares values only. The next check
  // looks at the raw text, where "path" has to come first.
  EXPECT_EQ(nlohmann::json::parse(serialize_backup_entry(entries[0])).dump(),
            nlohmann::json({{"path", (folder / "c.veskbk").string()}, {"size", entries[0].size}, {"whenMs", 9000}}).dump());
  EXPECT_EQ(serialize_backup_entry(entries[0]).rfind("{\"path\":", 0), 0u);
}

// A pipe named like a backup is listed with its file time and the listing goes on past it; opening
// it must not wait for a writer that never comes.
TEST_F(BackupListing, APipeNamedLikeABackupNeitherStallsNorStopsTheListing) {
  write_backup("a.veskbk", 5000);
  ASSERT_EQ(::mkfifo((folder / "pipe.veskbk").c_str(), 0600), 0);
  // Puts the pipe between the two backups, so the expected list shows both that it got its file
  // time and that neither neighbour was lost.
  set_mtime(folder / "pipe.veskbk", 4000);
  write_backup("z.veskbk", 3000);
  std::vector<std::pair<std::string, std::int64_t>> got;
  for (const auto& e : list_backups(folder)) got.emplace_back(e.file.filename().string(), e.when_ms);
  const std::vector<std::pair<std::string, std::int64_t>> want = {
      {"a.veskbk", 5000}, {"pipe.veskbk", 4000}, {"z.veskbk", 3000}};
  EXPECT_EQ(got, want);
}

// With equal times the paths decide. They agree up to the end of the shorter one, which makes the
// longer one greater, and descending order puts it first.
TEST_F(BackupListing, PathTieBreakPutsAPrefixAfterTheLongerPath) {
  write_backup("x.veskbk", 10);
  write_backup("x.veskbk.veskbk", 10);
  const auto entries = list_backups(folder);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].file.filename(), "x.veskbk.veskbk");
}

TEST_F(BackupListing, MissingFolderAndPreEpochTimesGiveNothingOrZero) {
  EXPECT_TRUE(list_backups(dir / "nowhere").empty());
  testing::write_file(folder / "old.veskbk", "x");
  // Five seconds before 1970. The file holds only "x" and so has no header time, and the negative
  // file time is raised to 0.
  set_mtime(folder / "old.veskbk", -5000);
  EXPECT_EQ(list_backups(folder).at(0).when_ms, 0);
}

}  // namespace
}  // namespace vesk::backup
