/*
 * Checks the export reader on two levels. Decoding and path comparison are called directly over
 * tables of cases, while reading and deleting run as commands of a TestApp on real files in a
 * temporary folder. The fixture's read() and remove() give the command's reply and remembered()
 * looks straight at the stored path, so a test can check both the answer and the state left
 * behind. Order matters within the command tests, since a delete is accepted only for the file of
 * the latest successful read.
 */
#include "lockbox/import_read.hpp"

#include <gtest/gtest.h>
#include <optional>

#include <filesystem>

#include "testing/import_state.hpp"
#include "testing/test_app.hpp"

namespace vesk::lockbox {
namespace {

namespace fs = std::filesystem;

// Takes a view with its length, so zero bytes inside a case reach the decoder.
std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

TEST(ExportText, ByteOrderMarksAndRepairs) {
  // Cases with zero bytes pass an explicit length, as a bare literal would end at the first zero.
  // Literals are split after a hex escape, as in "\xfe" "a", because the letter would otherwise be
  // read as one more hex digit.
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"empty", "", ""},
      {"one byte", "a", "a"},
      {"one bad byte", "\xff", "\xef\xbf\xbd"},
      {"UTF-8 mark dropped", "\xef\xbb\xbftitle,pw", "title,pw"},
      {"UTF-8 mark alone", "\xef\xbb\xbf", ""},
      {"two bytes of a UTF-8 mark are text", "\xef\xbb", "\xef\xbf\xbd"},
      {"invalid UTF-8 repaired", "a\xc3(b", "a\xef\xbf\xbd(b"},
      {"UTF-16 LE", std::string("\xff\xfe" "a\0\xe9\0", 6), "a\xc3\xa9"},
      {"UTF-16 BE", std::string("\xfe\xff\0a\0\xe9", 6), "a\xc3\xa9"},
      {"odd last byte dropped", std::string("\xff\xfe" "a\0b", 5), "a"},
      {"mark alone", "\xff\xfe", ""},
      {"surrogate pair", std::string("\xff\xfe\x3d\xd8\x00\xde", 6), "\xf0\x9f\x98\x80"},
      {"lone high surrogate", std::string("\xfe\xff\xd8\x3d\0a", 6), "\xef\xbf\xbd" "a"},
      {"lone low surrogate", std::string("\xff\xfe\x00\xde", 4), "\xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_export_text(bytes_of(c.bytes)), c.text);
  }
  // The third byte has no partner and is dropped in either order.
  EXPECT_EQ(utf16_units(bytes_of("\x01\x02\x03"), true), std::vector<char16_t>{0x0102});
  EXPECT_EQ(utf16_units(bytes_of("\x01\x02\x03"), false), std::vector<char16_t>{0x0201});
}

TEST(ExportPaths, ComparedComponentByComponent) {
  // The pair with ".." differs although both may lead to one file, because only the text is
  // compared. "C:\Users" and "C:Users" differ in being rooted, not in their parts.
  const struct {
    const char* a;
    const char* b;
    PathStyle style;
    bool same;
  } cases[] = {
      {"/home/u/export.csv", "/home/u/export.csv", PathStyle::Posix, true},
      {"/home/u/export.csv", "/home//u/./export.csv", PathStyle::Posix, true},
      {"/home/u/", "/home/u", PathStyle::Posix, true},
      {"/home/u/export.csv", "home/u/export.csv", PathStyle::Posix, false},
      {"/home/u/export.csv", "/home/u/Export.csv", PathStyle::Posix, false},
      {"/home/u/export.csv", "/home/u/../u/export.csv", PathStyle::Posix, false},
      {"./export.csv", "export.csv", PathStyle::Posix, false},
      // On Linux "\" is part of a name: "a\b" is one file in the current folder.
      {"/home/u/export.csv", "\\home\\u\\export.csv", PathStyle::Posix, false},
      {"a\\b", "a/b", PathStyle::Posix, false},
      {"C:\\Users\\u\\export.csv", "C:/Users/u/export.csv", PathStyle::Windows, true},
      {"C:\\Users\\u\\export.csv", "C:\\Users\\\\u\\export.csv", PathStyle::Windows, true},
      {"C:\\Users\\u\\export.csv", "D:\\Users\\u\\export.csv", PathStyle::Windows, false},
      {"C:\\Users\\u\\export.csv", "C:Users\\u\\export.csv", PathStyle::Windows, false},
      {"\\Users\\u", "/Users/u/", PathStyle::Windows, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(same_path(c.a, c.b, c.style), c.same);
    // Swapping the paths must not change the answer.
    EXPECT_EQ(same_path(c.b, c.a, c.style), c.same);
  }
  // Ties the suite to a build without _WIN32.
  EXPECT_EQ(native_path_style(), PathStyle::Posix);
}

class ImportFiles : public ::testing::Test {
 protected:
  // Runs once the members are built, so the TestApp already exists here.
  void SetUp() override { isolated_.emplace(home.path()); }
  // Gives back the full path as text, the form in which the commands take it.
  std::string file(const std::string& name, const std::string& content) {
    vesk::testing::write_file(dir / name, content);
    return (dir / name).string();
  }
  vesk::testing::CallResult read(const std::string& path) { return t->call("import_read_file", {{"path", path}}); }
  vesk::testing::CallResult remove(const std::string& path) { return t->call("import_delete_file", {{"path", path}}); }
  // Copies the path while the temporary lock is held; the lock ends with the statement, so a
  // following command can take it.
  std::optional<std::string> remembered() { return *vesk::testing::last_import(t->state()).lock(); }

  // Declared before the app, so the folders are removed after it has gone.
  vesk::testing::TempDir home, dir;
  std::unique_ptr<vesk::testing::TestApp> t = std::make_unique<vesk::testing::TestApp>();
  // Last, so it is dropped first and nothing set up after it outlives its restore.
  std::optional<vesk::testing::IsolatedHome> isolated_;  // restored when the test ends
};

TEST_F(ImportFiles, ReadsTextAndBytes) {
  // A little-endian mark followed by two units, so the reply "pw" shows that the text was decoded
  // and not just copied.
  const std::string path = file("export.csv", std::string("\xff\xfe" "p\0w\0", 6));
  EXPECT_EQ(read(path).json(), "pw");
  EXPECT_EQ(remembered(), path);
  const std::string zip = file("export.zip", std::string("PK\x03\x04\0\xff", 6));
  // 50 4B 03 becomes "UEsD" and 04 00 FF becomes "BAD/": the zero and the high byte come through
  // unchanged, with no decoding on the way.
  EXPECT_EQ(t->call("import_read_bytes", {{"path", zip}}).json(), "UEsDBAD/");
  EXPECT_EQ(remembered(), zip) << "a later read replaces the path";
  // The two ends of padding: no bytes give no characters at all, and a single byte gives two
  // characters and two "=".
  EXPECT_EQ(t->call("import_read_bytes", {{"path", file("empty", "")}}).json(), "");
  EXPECT_EQ(t->call("import_read_bytes", {{"path", file("one", "a")}}).json(), "YQ==");
}

TEST_F(ImportFiles, RefusesWhatIsNotAnExportAndRemembersNothing) {
  EXPECT_EQ(read((dir / "missing.csv").string()).error(), "No such file or directory");
  EXPECT_EQ(read(dir.str()).error(), "Pick an export file.");
  EXPECT_EQ(t->call("import_read_bytes", {{"path", dir.str()}}).error(), "Pick an export file.");
  // A device is no folder either, so this shows that the check asks for a regular file and doesn't
  // merely refuse folders.
  EXPECT_EQ(read("/dev/null").error(), "Pick an export file.");
  // Comes before the link is read below, as that read succeeds and stores a path.
  EXPECT_EQ(remembered(), std::nullopt);
  // A link is followed to the file it names.
  const std::string target = file("real.csv", "x");
  fs::create_symlink(target, dir / "link.csv");
  EXPECT_EQ(read((dir / "link.csv").string()).json(), "x");
}

TEST_F(ImportFiles, SizeLimitAtTheBoundary) {
  const std::string path = (dir / "big.csv").string();
  // Growing an empty file avoids writing 60 MiB by hand; the added bytes read as zeros.
  fs::resize_file(file("big.csv", ""), kMaxExportBytes);
  auto at_limit = t->call("import_read_bytes", {{"path", path}});
  ASSERT_TRUE(at_limit.ok);
  // 62,914,560 bytes are 20,971,520 groups of three with none left over, and four characters for
  // each make 83,886,080.
  EXPECT_EQ(at_limit.json().get<std::string>().size(), 83'886'080u);
  fs::resize_file(path, kMaxExportBytes + 1);
  // The read at the limit stored this path, so it is cleared first; otherwise the last check
  // couldn't tell whether a refused read had stored it.
  vesk::testing::last_import(t->state()).lock()->reset();
  EXPECT_EQ(read(path).error(), "That file is over 60 MB, which is bigger than any password export.");
  EXPECT_EQ(t->call("import_read_bytes", {{"path", path}}).error(),
            "That file is over 60 MB, which is bigger than any password export.");
  EXPECT_EQ(remembered(), std::nullopt);
}

TEST_F(ImportFiles, DeletesOnlyTheExportLastRead) {
  const std::string a = file("a.csv", "a"), b = file("b.csv", "b");
  EXPECT_EQ(remove(a).error(), "Vesk only deletes the export it just imported.") << "nothing read yet";
  read(a);
  read(b);
  // Reading b replaced the record, so a is refused although it was read too.
  EXPECT_EQ(remove(a).error(), "Vesk only deletes the export it just imported.");
  // Under POSIX rules the backslash belongs to the name, so this path has a different last
  // component.
  EXPECT_EQ(remove(dir.str() + "\\b.csv").error(), "Vesk only deletes the export it just imported.");
  EXPECT_TRUE(fs::exists(a));
  EXPECT_TRUE(fs::exists(b));
  EXPECT_EQ(remove(dir.str() + "//./b.csv").body, "null") << "the same path, written another way";
  EXPECT_FALSE(fs::exists(b));
  EXPECT_TRUE(fs::exists(a));
  EXPECT_EQ(remembered(), std::nullopt);
  // The successful delete cleared the record, so the same path is refused the second time, before
  // the disk is touched.
  EXPECT_EQ(remove(b).error(), "Vesk only deletes the export it just imported.");
}

TEST_F(ImportFiles, AFailedDeleteKeepsThePathAndNeverRemovesAFolder) {
  const std::string path = file("export.csv", "x");
  read(path);
  // Removed without the command, so the record still names the path.
  fs::remove(path);
  fs::create_directory(path);  // something else now stands where the export was
  // The text is the system's: on Linux, unlink answers EISDIR for a folder.
  EXPECT_EQ(remove(path).error(), "Is a directory");
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(remembered(), path);
  fs::remove(path);
  EXPECT_EQ(remove(path).error(), "No such file or directory");
  EXPECT_EQ(remembered(), path);
  // Both failed deletes kept the record, so a new file at this path can be deleted without another
  // read.
  file("export.csv", "again");
  EXPECT_EQ(remove(path).body, "null");
}

}  // namespace
}  // namespace vesk::lockbox
