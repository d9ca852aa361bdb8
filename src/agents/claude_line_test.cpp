/*
 * Checks that a transcript line gives the right typed text and fields, and that the owning form
 * and the view form agree. The helper runs each raw line through both forms and returns the owning
 * result, so one table of expected texts covers the two. Further tests compare the forms field by
 * field over a shared parser, and check tool inputs and tag extraction directly.
 */
#include "agents/claude_line.hpp"

#include <gtest/gtest.h>

namespace vesk::agents {
namespace {

// The owning line's user text, checked against the view's (which the scanner reads) by one parser
// that parsed another line in between, so that nothing of an earlier line is left in the view.
std::optional<std::string> user_text_of(const std::string& raw) {
  // A new parser for each case, so the line parsed in between is the only one that can leave
  // anything behind.
  ClaudeLineParser parser;
  auto line = parser.parse(raw);
  std::optional<std::string> owned;
  // The text is an owned copy, so the later parses by the same parser cannot change it.
  if (line) owned = claude_user_text(*line);
  (void)parser.parse_view(R"({"type":"user","message":{"content":[{"type":"text","text":"other"},{"type":"text","text":"x"}]}})");
  // Has to outlive `text`, which may point into it when parts were joined or a command was built.
  UserTextBuffers buffers;
  const ClaudeLineView* view = parser.parse_view(raw);
  // Both forms must agree on whether the line is valid JSON, not only on its text.
  EXPECT_EQ(view != nullptr, line.has_value());
  if (view != nullptr) {
    const auto text = claude_user_text(*view, buffers);
    // The view is copied into an optional string so that "no text" and "empty text" stay different
    // in the comparison.
    EXPECT_EQ(text ? std::optional<std::string>(*text) : std::nullopt, owned);
  }
  return owned;
}

// Each case pairs a raw line with the text expected from it, and `nullopt` means that nothing
// typed is found. The cases cover the flags, the content types, commands, the refused prefixes,
// repeated keys and broken JSON. "command in joined parts" shows the order of the steps: the two
// parts are first joined with a line feed, then the tags are found in the result, and the "y"
// outside them is dropped.
TEST(ClaudeUserText, KeepsTypedPromptsOnly) {
  const struct {
    const char* name;
    std::string line;
    std::optional<std::string> text;
  } cases[] = {
      {"plain string", R"({"type":"user","message":{"content":"  hello  "}})", "hello"},
      {"text parts joined",
       R"({"type":"user","message":{"content":[{"type":"text","text":"a"},{"type":"image"},{"type":"text","text":"b"}]}})",
       "a\nb"},
      {"tool result anywhere",
       R"({"type":"user","message":{"content":[{"type":"text","text":"a"},{"type":"tool_result","content":"x"}]}})",
       std::nullopt},
      {"meta true", R"({"isMeta":true,"message":{"content":"hi"}})", std::nullopt},
      {"meta as a string", R"({"isMeta":"true","message":{"content":"hi"}})", "hi"},
      {"sidechain", R"({"isSidechain":true,"message":{"content":"hi"}})", std::nullopt},
      {"compact summary", R"({"isCompactSummary":true,"message":{"content":"hi"}})", std::nullopt},
      {"message not an object", R"({"message":"hi"})", std::nullopt},
      {"content a number", R"({"message":{"content":5}})", std::nullopt},
      {"blank", R"({"message":{"content":"  \n "}})", std::nullopt},
      {"no text parts", R"({"message":{"content":[{"type":"image"}]}})", std::nullopt},
      {"command with args",
       R"({"message":{"content":"<command-name>/review</command-name><command-args>src</command-args>"}})",
       "/review src"},
      {"command without args",
       R"({"message":{"content":"<command-name>/review</command-name><command-args></command-args>"}})",
       "/review"},
      {"command tags empty", R"({"message":{"content":"<command-name> </command-name>"}})", std::nullopt},
      {"caveat", R"({"message":{"content":"Caveat: the messages below"}})", std::nullopt},
      {"reminder after a space", R"({"message":{"content":" <system-reminder>x"}})", std::nullopt},
      {"local stdout", R"({"message":{"content":"<local-command-stdout>x"}})", std::nullopt},
      {"local stderr", R"({"message":{"content":"<local-command-stderr>x"}})", std::nullopt},
      {"command message", R"({"message":{"content":"<command-message>x"}})", std::nullopt},
      {"bash input", R"({"message":{"content":"<bash-input>ls"}})", std::nullopt},
      {"bash stdout", R"({"message":{"content":"<bash-stdout>x"}})", std::nullopt},
      {"bash stderr", R"({"message":{"content":"<bash-stderr>x"}})", std::nullopt},
      {"interrupted", R"({"message":{"content":"[Request interrupted by user]"}})", std::nullopt},
      {"prefix later in the text", R"({"message":{"content":"see Caveat: here"}})", "see Caveat: here"},
      {"escaped text", R"({"message":{"content":"caf\u00e9 \"q\""}})", "café \"q\""},
      {"duplicate key, last wins", R"({"message":{"content":"first","content":"second"}})", "second"},
      {"not an object", R"(["message"])", std::nullopt},
      {"truncated line", R"({"message":{"content":"hi"})", std::nullopt},
      {"trailing garbage", R"({"message":{"content":"hi"}} x)", std::nullopt},
      // A fault in a value no reader looks at still makes the line not JSON.
      {"leading zero elsewhere", R"({"n":01,"message":{"content":"hi"}})", std::nullopt},
      {"cut literal elsewhere", R"({"b":tru,"message":{"content":"hi"}})", std::nullopt},
      {"bad escape elsewhere", R"({"s":"\q","message":{"content":"hi"}})", std::nullopt},
      {"missing value elsewhere", R"({"o":{"a":},"message":{"content":"hi"}})", std::nullopt},
      {"NaN elsewhere", R"({"n":NaN,"message":{"content":"hi"}})", std::nullopt},
      {"bad value in a skipped part", R"({"message":{"role":"user","x":[1,],"content":"hi"}})", std::nullopt},
      {"valid values elsewhere", R"({"n":-0.5e3,"b":false,"z":null,"s":"\u00e9","message":{"content":"hi"}})",
       "hi"},
      {"three text parts",
       R"({"message":{"content":[{"type":"text","text":" a"},{"type":"text","text":"b"},{"type":"text","text":"c "}]}})",
       "a\nb\nc"},
      {"parts then a plain content", R"({"message":{"content":[{"type":"text","text":"a"}],"content":"b"}})", "b"},
      {"a part's type repeated", R"({"message":{"content":[{"type":"tool_result","type":"text","text":"a"}]}})", "a"},
      {"command in joined parts",
       R"({"message":{"content":[{"type":"text","text":"<command-name>/x</command-name>"},{"type":"text","text":"y"}]}})",
       "/x"},
  };
  for (const auto& c : cases) {
    // Puts the case's name in each failure message, also for checks that fail inside the helper.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(user_text_of(c.line), c.text);
  }
}

TEST(TextBetween, FindsTheFirstPairInOrder) {
  // The first "</a>" after the first "<a>" ends the match, giving " v ", which is trimmed to "v";
  // the second pair is not looked at.
  EXPECT_EQ(text_between("x<a> v </a><a>w</a>", "<a>", "</a>"), "v");
  // Both tags are there, but no "</a>" follows the "<a>".
  EXPECT_EQ(text_between("</a><a>", "<a>", "</a>"), std::nullopt);
  EXPECT_EQ(text_between("none", "<a>", "</a>"), std::nullopt);
}

// The view gives every field the owning line gives, by the same rules (repeated keys, values that
// are not strings), and none of the line before.
TEST(ClaudeLineParser, TheViewReadsWhatTheLineReads) {
  // Chosen for what could make the forms differ: a part that is no object, values of the wrong
  // type, repeated keys whose last value is or is not a string, empty strings, a document that is
  // an array, and a cut line.
  const char* const lines[] = {
      R"({"type":"user","message":{"content":[{"type":"text","text":"a"},{"type":"image"},"b"]}})",
      R"({"type":"summary","summary":"S","customTitle":"T","timestamp":"2024-03-01T00:00:00Z","cwd":"/w"})",
      R"({"type":5,"summary":null,"customTitle":"a","customTitle":"b","gitBranch":"x","gitBranch":7})",
      R"({"type":"user","isMeta":true,"isSidechain":"true","isCompactSummary":1,"message":"m"})",
      R"({"type":"custom-title","customTitle":"","cwd":"","message":{"content":"c"}})",
      R"(["not an object"])",
      R"({"type":"user",)",
  };
  // Shared by all lines, so a field the view failed to reset would show up on the next one: the
  // summary of the second line, say, in the third, where it is null.
  ClaudeLineParser parser;
  for (const char* text : lines) {
    SCOPED_TRACE(text);
    const auto line = parser.parse(text);
    // Parsing again with the same parser leaves `line` as it is, because its strings are its own.
    const ClaudeLineView* view = parser.parse_view(text);
    ASSERT_EQ(view != nullptr, line.has_value());
    // For the cut line both results are empty, and there are no fields to compare.
    if (!line) continue;
    // Keeps a missing field apart from an empty one: "cwd":"" has to be present and empty in both
    // forms.
    const auto same = [](const std::optional<std::string_view>& v, const std::optional<std::string>& s) {
      EXPECT_EQ(v ? std::optional<std::string>(*v) : std::nullopt, s);
    };
    EXPECT_EQ(view->is_object, line->is_object);
    EXPECT_EQ(view->type, line->type);
    same(view->timestamp, line->timestamp);
    same(view->cwd, line->cwd);
    same(view->git_branch, line->git_branch);
    same(view->summary, line->summary);
    same(view->custom_title, line->custom_title);
    EXPECT_EQ(view->is_meta, line->is_meta);
    EXPECT_EQ(view->is_sidechain, line->is_sidechain);
    EXPECT_EQ(view->is_compact_summary, line->is_compact_summary);
    EXPECT_EQ(view->message_is_object, line->message_is_object);
    EXPECT_EQ(view->content, line->content);
    EXPECT_EQ(view->content_string, line->content_string);
    // Must hold before the loop, which uses one index for both vectors. The first line has three
    // parts, as its bare "b" counts too.
    ASSERT_EQ(view->parts.size(), line->parts.size());
    for (std::size_t i = 0; i < view->parts.size(); ++i) {
      EXPECT_EQ(view->parts[i].is_object, line->parts[i].is_object);
      same(view->parts[i].type, line->parts[i].type);
      same(view->parts[i].text, line->parts[i].text);
    }
  }
}

TEST(ClaudeLineParser, ReadsLineFieldsAndToolInputs) {
  ClaudeLineParser parser;
  auto line = parser.parse(
      R"({"type":"assistant","timestamp":"2024-03-01T00:00:00Z","cwd":"/w","gitBranch":"main","isSidechain":false,)"
      R"("message":{"content":[{"type":"tool_use","name":"Bash","input":{"description":"d","command":"ls"}},)"
      R"({"type":"tool_use","input":{"todos":[1,2,3]}},{"type":"tool_use","input":"x"}]}})");
  // Stops the test here on failure, since everything below dereferences `line`.
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->type, "assistant");
  EXPECT_EQ(line->cwd, "/w");
  EXPECT_EQ(line->git_branch, "main");
  ASSERT_EQ(line->parts.size(), 3u);
  EXPECT_EQ(line->parts[0].input.key_text, "ls");  // "command" outranks an earlier "description"
  // Holds only when the count is present and equal to 3.
  EXPECT_EQ(line->parts[1].input.todos, 3u);
  // The string "x" leaves the input at its defaults.
  EXPECT_FALSE(line->parts[2].input.is_object);
}

}  // namespace
}  // namespace vesk::agents
