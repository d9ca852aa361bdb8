/*
 * Runs the session text helpers over tables of inputs with their expected results, then checks the
 * exact JSON text written for session records. SCOPED_TRACE names the table row in a failure. The
 * trimming test has no expected values of its own and compares two implementations instead.
 */
#include "agents/session_text.hpp"

#include <gtest/gtest.h>

#include "core/session_records.hpp"
#include "util/unicode.hpp"

namespace vesk::agents {
namespace {

// Rows with a drive letter or a leading double backslash take the Windows rule; the others start
// with a slash after trimming and keep their case. The lone slash counts as a trailing slash too,
// so its key is empty.
TEST(FolderKey, WindowsFoldersIgnoreCaseLinuxFoldersDoNot) {
  const struct {
    const char* text;
    const char* key;
  } cases[] = {
      {"C:\\Work\\App\\", "c:/work/app"},
      {" c:/work/app", "c:/work/app"},
      {"C:\\Work\\App \\", "c:/work/app "},  // white space before a trailing slash stays
      {"\\\\Server\\Share", "//server/share"},
      {"/", ""},
      {"/srv//", "/srv"},
      {" /home/u/code/API/ ", "/home/u/code/API"},
      {"/home/Ünïcode/ẞ", "/home/Ünïcode/ẞ"},
      {"/home/u/a\\B", "/home/u/a\\B"},  // a Linux name may hold a backslash
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(normalize_project_path(c.text), c.key);
  }
  EXPECT_EQ(windows_folder_key("/home/Ünïcode/ẞ"), "/home/ünïcode/ß");
  EXPECT_TRUE(same_project_path("C:\\Work\\App\\", " c:/work/app"));
  EXPECT_FALSE(same_project_path("/work/app", "/work/apps"));
  EXPECT_FALSE(same_project_path("/home/u/code/API", "/home/u/code/api"));
  EXPECT_TRUE(same_project_path("/home/u/code/api/", "/home/u/code/api"));
}

// The zero-width space U+200B is not Unicode white space, so the texts with it stay as they are,
// while U+00A0, U+3000 and U+0085 are trimmed. Characters of several bytes at the end exercise the
// backward step.
TEST(TrimWhite, AgreesWithTheFullTrim) {
  const char* cases[] = {"", " ", "a", " a ", "\u3000x\u3000", "\u00a0\u2028 mid dle \u2029\u0085", "é", " é ",
                         "\t\n\r\f\v x", "x\u200b", "\u200bx", "日本 ", "a\u00a0"};
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    EXPECT_EQ(trim_white(c), util::trim(c));
  }
}

TEST(TextCuts, CountCharactersAfterTrimming) {
  const std::string s140(140, 'a');
  EXPECT_EQ(truncate_chars_ellipsis(s140 + "b", 140), s140 + "\u2026");
  EXPECT_EQ(truncate_chars_ellipsis("  " + s140 + "  ", 140), s140);
  EXPECT_EQ(truncate_chars_ellipsis("ééé", 2), "éé\u2026");  // a multi-byte character counts once
  EXPECT_EQ(take_chars(" " + s140 + "b", 140), s140);            // no mark
  EXPECT_EQ(take_chars("ab", 5), "ab");
}

// The row in 1969 gives day -1 plus 86399 seconds, so -1 second or -1000 ms: times before 1970
// stay negative here, unlike the file times below.
TEST(Timestamps, ReadTheAgentsShape) {
  const struct {
    const char* text;
    std::optional<std::int64_t> ms;
  } cases[] = {
      {"2024-03-01T00:00:00Z", 1709251200000},
      {"2024-03-01T00:00:00.5Z", 1709251200500},
      {"2024-03-01T00:00:00.123456Z", 1709251200123},
      {"2024-03-01T00:00:00.Z", 1709251200000},
      {"2024-03-01T00:00:00+02:00", 1709251200000},  // the zone is ignored
      {"2024-03-01 00:00:00Z", std::nullopt},
      {"2024-03-01T00:00:0", std::nullopt},  // 18 bytes
      {"2024-03-01t00:00:00Z", std::nullopt},
      {"20x4-03-01T00:00:00Z", std::nullopt},
      {"1969-12-31T23:59:59Z", -1000},
      {"2000-02-29T12:30:15.250Z", 951827415250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_timestamp_ms(std::string_view(c.text)), c.ms);
  }
  EXPECT_EQ(parse_timestamp_ms(std::nullopt), std::nullopt);
}

TEST(FileTimes, BeforeNineteenSeventyIsZero) {
  EXPECT_EQ(filetime_to_ms(0), 0);
  EXPECT_EQ(filetime_to_ms(116444736000000000ULL - 1), 0);
  // 12345678 ticks are 1.2345678 s; the part below a millisecond is cut, not rounded.
  EXPECT_EQ(filetime_to_ms(116444736000000000ULL + 12345678), 1234);
  EXPECT_EQ(unix_time_to_ms(-5, 0), 0);
  EXPECT_EQ(unix_time_to_ms(2, 999999999), 2999);
}

// Compares whole strings, so a renamed, moved or left-out key fails. Unset optional fields are
// written as null, but the warnings key appears only when there are warnings.
TEST(SessionJson, WritesEveryKeyInOrderWithNulls) {
  core::SessionSummary s;
  s.provider = "claude";
  s.id = "abc";
  s.file = "/p/abc.jsonl";
  s.project_dir = "-p";
  s.title = "T";
  s.updated_at = 5;
  s.prompt_count = 1;
  s.size = 9;
  EXPECT_EQ(core::serialize_session_summary_text(s),
            R"({"provider":"claude","archived":false,"parentId":null,"id":"abc","file":"/p/abc.jsonl",)"
            R"("projectDir":"-p","cwd":null,"title":"T","firstPrompt":null,"lastPrompt":null,"summary":null,)"
            R"("startedAt":null,"updatedAt":5,"promptCount":1,"gitBranch":null,"size":9})");
  core::SessionOverview o;
  EXPECT_EQ(core::session_overview_to_ipc(o), R"({"home":null,"projects":[]})");
  o.warnings = {"W."};
  EXPECT_EQ(core::session_overview_to_ipc(o), R"({"home":null,"projects":[],"warnings":["W."]})");
  // The total is 3 with one entry in the list: it is written as given, not counted from the
  // entries.
  EXPECT_EQ(core::transcript_to_ipc(core::Transcript{{{"tool", "ls", "Bash", std::nullopt}}, 3}),
            R"({"entries":[{"role":"tool","text":"ls","tool":"Bash","at":null}],"total":3})");
}

}  // namespace
}  // namespace vesk::agents
