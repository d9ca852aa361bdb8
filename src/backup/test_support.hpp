/*
 * Gives the backup tests short ways to add notes, read titles back and list folders, and a FileOps
 * whose operations can be made to fail. The readers return plain sorted lists, so a test compares
 * them with an expected list in one step. ScriptedOps sends each operation through step first,
 * which calls the hook, records the name and decides on a refusal; only then does the real
 * operation run.
 */
#pragma once
// Shared verbs of the backup tests (included by *_test.cpp only).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "backup/auto_backup.hpp"
#include "backup/file_ops.hpp"
#include "core/app_state.hpp"
#include "core/db.hpp"
#include "store/item_row.hpp"
#include "testing/test_app.hpp"
#include "util/random.hpp"

namespace vesk::backup::test {

inline void add_note(testing::TestApp& t, const std::string& title) {
  store::ItemRow row;
  row.id = util::new_id();
  row.kind = "note";
  row.title = title;
  row.created_at = row.updated_at = t.app->now_ms();
  auto db = t.db().lock();
  // A failed ASSERT returns from this helper only; the calling test is marked as failed but goes
  // on.
  ASSERT_TRUE(store::insert_item_row(*db, row));
}

// An error from prepare comes back as a single title in angle brackets, so a failed comparison
// prints the cause.
inline std::vector<std::string> titles_in(core::Db& db) {
  std::vector<std::string> out;
  auto stmt = db.prepare("SELECT title FROM items ORDER BY title");
  if (!stmt) return {"<" + stmt.error().text() + ">"};
  while (auto row = stmt->step()) {
    // A step that succeeds with false means there are no more rows.
    if (!*row) break;
    out.push_back(*stmt->text(0));
  }
  return out;
}

inline std::vector<std::string> titles(testing::TestApp& t) {
  auto db = t.db().lock();
  return titles_in(*db);
}

// Opens a connection of its own, for files that aren't in the live slot, such as vesk.db.bak.
inline std::vector<std::string> titles_in_file(const std::filesystem::path& file) {
  auto db = core::Db::open(file.string());
  if (!db) return {"<" + db.error().text() + ">"};
  return titles_in(*db);
}

// settings_set with these keys over the defaults.
inline void configure(testing::TestApp& t, const nlohmann::json& settings) {
  auto r = t.call("settings_set", {{"settings", settings}});
  ASSERT_TRUE(r.ok) << r.body;
}

// A folder that is missing or can't be read gives an empty list. Sorted, because the order of a
// directory listing is unspecified.
inline std::vector<std::string> files_in(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// The real file system, except that chosen operations fail. An operation is named
// "<op>:<file name>" (op: write, rename, remove, link, copy, flush; flush names the folder "").
class ScriptedOps : public FileOps {
 public:
  // Matched exactly, with the name of the source file for rename, link and copy.
  std::set<std::string> failing;
  bool corrupt_restored_file = false;  // the rename of vesk.db.restore succeeds, but leaves junk
  std::function<void(const std::string&)> before;  // runs ahead of every operation
  // Refused operations are recorded too.
  std::vector<std::string> done;

  Status write_flushed(const std::filesystem::path& p, std::span<const std::uint8_t> b) override {
    if (auto refused = step("write", p)) return *refused;
    return FileOps::write_flushed(p, b);
  }
  // Shares the name "write" with write_flushed, so one entry refuses both.
  Status write_new(const std::filesystem::path& p, std::span<const std::uint8_t> b) override {
    if (auto refused = step("write", p)) return *refused;
    return FileOps::write_new(p, b);
  }
  Status rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (auto refused = step("rename", from)) return *refused;
    auto ok = FileOps::rename(from, to);
    // The caller is told the rename succeeded; the damage shows only when the file is opened.
    if (ok && corrupt_restored_file && from.filename().string().ends_with(".restore"))
      testing::write_file(to, std::string(8192, 'j'));
    return ok;
  }
  Status remove(const std::filesystem::path& p) override {
    if (auto refused = step("remove", p)) return *refused;
    return FileOps::remove(p);
  }
  Status link(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (auto refused = step("link", from)) return *refused;
    return FileOps::link(from, to);
  }
  Status copy_flushed(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (auto refused = step("copy", from)) return *refused;
    return FileOps::copy_flushed(from, to);
  }
  Status flush_folder(const std::filesystem::path& folder) override {
    // The empty path makes the name "flush:" for whatever folder is flushed.
    if (auto refused = step("flush", "")) return *refused;
    return FileOps::flush_folder(folder);
  }

 private:
  // Returns nothing when the real operation may run. The hook comes first, so a process killed
  // inside it has not begun the operation.
  std::optional<Status> step(const std::string& op, const std::filesystem::path& p) {
    const std::string name = op + ":" + p.filename().string();
    if (before) before(name);
    done.push_back(name);
    if (failing.contains(name)) return Status(fail(AppError::io("injected failure")));
    return std::nullopt;
  }
};

// A fresh process-wide record for each test that runs in the same process as others.
inline void reset_auto_backup_state() { *lock_auto_backup_state() = AutoBackupState{}; }

}  // namespace vesk::backup::test
