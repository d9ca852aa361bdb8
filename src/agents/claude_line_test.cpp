#include "agents/claude_line.hpp"

#include <gtest/gtest.h>

namespace vesk::agents {
namespace {

std::optional<std::string> user_text_of(const std::string& raw) {
  ClaudeLineParser parser;
  auto line = parser.parse(raw);
  if (!line) return std::nullopt;
  return claude_user_text(*line);
}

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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(user_text_of(c.line), c.text);
  }
}

TEST(TextBetween, FindsTheFirstPairInOrder) {
  EXPECT_EQ(text_between("x<a> v </a><a>w</a>", "<a>", "</a>"), "v");
  EXPECT_EQ(text_between("</a><a>", "<a>", "</a>"), std::nullopt);
  EXPECT_EQ(text_between("none", "<a>", "</a>"), std::nullopt);
}

TEST(ClaudeLineParser, ReadsLineFieldsAndToolInputs) {
  ClaudeLineParser parser;
  auto line = parser.parse(
      R"({"type":"assistant","timestamp":"2024-03-01T00:00:00Z","cwd":"/w","gitBranch":"main","isSidechain":false,)"
      R"("message":{"content":[{"type":"tool_use","name":"Bash","input":{"description":"d","command":"ls"}},)"
      R"({"type":"tool_use","input":{"todos":[1,2,3]}},{"type":"tool_use","input":"x"}]}})");
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->type, "assistant");
  EXPECT_EQ(line->cwd, "/w");
  EXPECT_EQ(line->git_branch, "main");
  ASSERT_EQ(line->parts.size(), 3u);
  EXPECT_EQ(line->parts[0].input.key_text, "ls");  // "command" outranks an earlier "description"
  EXPECT_EQ(line->parts[1].input.todos, 3u);
  EXPECT_FALSE(line->parts[2].input.is_object);
}

}  // namespace
}  // namespace vesk::agents
