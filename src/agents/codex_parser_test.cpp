/*
 * Writes small Codex transcripts as JSON lines into a fixture home and checks what the parser
 * makes of them. Each test hands its lines to `parse`, which saves them under a new file name,
 * runs the full parse and returns entries, total, summary and search text for comparison. Most
 * inputs begin with a metadata header, because the header settles the id, the folder and whether
 * the session is skipped. The tests cover duplicate messages, injected context, tool calls,
 * headers, length cuts and lines that are too long or malformed. The duplicate test also reads the
 * same file through the summary-only entry point, so that the two ways of reading can't drift
 * apart.
 */
#include "agents/codex_parser.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "agents/codex_fixture.hpp"

namespace vesk::agents {
namespace {

using namespace testing_support;

// GoogleTest builds a new fixture object for each test, so the homes, the counter and the last
// path never carry over from one test to the next.
class CodexParseTest : public ::testing::Test {
 protected:
  // The default limit of 100 is above the number of entries any test here produces, so nothing is
  // dropped unless a test passes a smaller limit. A failed read is recorded with EXPECT and gives
  // an empty result, since ASSERT can't be used in a function that returns a value.
  CodexParse parse(const std::vector<std::string>& lines, std::size_t limit = 100) {
    // The counter is raised before use, so the first file of a test is rollout-1 and a later call
    // never writes over an earlier transcript.
    const auto path = homes.codex_file("sessions/2024/03/01/rollout-" + std::to_string(++n) + ".jsonl", lines);
    last_path = path.string();
    auto r = parse_codex_session(path.string(), false, limit);
    EXPECT_TRUE(r.has_value());
    return r ? std::move(*r) : CodexParse{};
  }
  // Flattens each entry to "role:text", for example "tool:ls", so that a mismatch prints readably.
  // The tool name and the time are left out; tests that need those compare whole entries.
  static std::vector<std::string> texts(const CodexParse& p) {
    std::vector<std::string> out;
    for (const auto& e : p.entries) out.push_back(e.role + ":" + e.text);
    return out;
  }
  AgentHomes homes;
  // Number of the newest transcript file. The header test relies on it to work out the id taken
  // from the file name, so it must be raised once per file and nowhere else.
  int n = 0;
  // Path of the newest transcript, kept so that a test can read the same file again through
  // another function.
  std::string last_path;
};

// A Codex message can appear twice, once as an event and once as a response item. The pair counts
// as one message in either order, while the same event given twice counts as two. A change of
// role, a task start, a turn context or a tool call empties the window, so a later copy is a new
// message. With "ok" from the agent, "q" from the user and "ok" as an assistant response, the "q"
// has cleared the first "ok" and three entries remain.
TEST_F(CodexParseTest, DuplicateWindowShowsEachMessageOnce) {
  const std::string meta = agents::testing_support::codex_meta("id-1", "/w");
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> entries;
    // Expected number of user messages left after duplicates are removed. Assistant and tool
    // entries don't count, so the tool call case has three entries but two prompts.
    std::uint32_t prompts;
  } cases[] = {
      {"event and its echo", {meta, agents::testing_support::codex_event("user_message", "hi"), agents::testing_support::codex_response("user", "hi")}, {"user:hi"}, 1},
      {"echo first", {meta, agents::testing_support::codex_response("user", "hi"), agents::testing_support::codex_event("user_message", "hi")}, {"user:hi"}, 1},
      {"same prompt twice as events", {meta, agents::testing_support::codex_event("user_message", "hi"), agents::testing_support::codex_event("user_message", "hi")}, {"user:hi", "user:hi"}, 2},
      {"role change empties the window",
       {meta, agents::testing_support::codex_event("agent_message", "ok"), agents::testing_support::codex_event("user_message", "q"), agents::testing_support::codex_response("assistant", "ok")},
       {"assistant:ok", "user:q", "assistant:ok"}, 1},
      {"task start empties the window",
       {meta, agents::testing_support::codex_event("user_message", "hi"), agents::testing_support::codex_marker("task_started"), agents::testing_support::codex_response("user", "hi")}, {"user:hi", "user:hi"}, 2},
      {"turn context empties the window",
       {meta, agents::testing_support::codex_event("user_message", "hi"), R"({"type":"turn_context","payload":{}})", agents::testing_support::codex_response("user", "hi")}, {"user:hi", "user:hi"}, 2},
      {"a tool call empties the window",
       {meta, agents::testing_support::codex_event("user_message", "hi"), agents::testing_support::codex_call("shell", R"({"cmd":"ls"})"), agents::testing_support::codex_response("user", "hi")},
       {"user:hi", "tool:ls", "user:hi"}, 2},
      {"tool calls alike stay apart",
       {meta, agents::testing_support::codex_call("shell", R"({"cmd":"ls"})"), agents::testing_support::codex_call("shell", R"({"cmd":"ls"})")}, {"tool:ls", "tool:ls"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = parse(c.lines);
    EXPECT_EQ(texts(p), c.entries);
    // The total equals the list size only because these cases stay under the limit of 100; with a
    // lower limit the total goes on counting while the list is cut.
    EXPECT_EQ(p.total, c.entries.size());
    ASSERT_TRUE(p.summary.has_value());
    EXPECT_EQ(p.summary->prompt_count, c.prompts);
    // The summary alone, read without the entries' texts, counts the same.
    const auto alone = read_codex_summary(last_path, false);
    // Two layers are checked before the double dereference below: the outer one says that the read
    // succeeded, the inner one that the session wasn't skipped.
    ASSERT_TRUE(alone.has_value() && alone->has_value());
    EXPECT_EQ((*alone)->prompt_count, c.prompts);
    EXPECT_EQ((*alone)->last_prompt, p.summary->last_prompt);
  }
}

// Each case is a valid header followed by one line that must leave no trace. The prefixes are
// compared after trimming, as the case with leading spaces shows. The kind of the outer record
// matters too: a `message` or `function_call` counts inside a `response_item` but is ignored
// inside an `event_msg`.
TEST_F(CodexParseTest, InjectedContextAndOtherChannelsGiveNothing) {
  const struct {
    const char* name;
    std::string line;
  } cases[] = {
      {"environment context", agents::testing_support::codex_response("user", "<environment_context>x")},
      {"after a space", agents::testing_support::codex_response("user", "  <environment_context>x")},
      {"agents instructions", agents::testing_support::codex_event("user_message", "# AGENTS.md instructions for /w")},
      {"user instructions", agents::testing_support::codex_response("user", "<user_instructions>")},
      {"permissions", agents::testing_support::codex_response("user", "<permissions instructions>")},
      {"reminder", agents::testing_support::codex_response("user", "<system-reminder>")},
      {"developer", agents::testing_support::codex_response("user", "<developer_instructions>")},
      {"aborted", agents::testing_support::codex_response("user", "<turn_aborted>")},
      {"collaboration", agents::testing_support::codex_response("user", "<collaboration_mode>")},
      {"instructions", agents::testing_support::codex_response("user", "<INSTRUCTIONS>")},
      {"analysis channel", R"({"type":"response_item","payload":{"type":"message","role":"assistant","channel":"analysis","content":"think"}})"},
      {"system role", R"({"type":"response_item","payload":{"type":"message","role":"system","content":"s"}})"},
      {"message as an event", R"({"type":"event_msg","payload":{"type":"message","role":"user","content":"x"}})"},
      {"call as an event", R"({"type":"event_msg","payload":{"type":"function_call","name":"x","arguments":"{}"}})"},
      {"blank", agents::testing_support::codex_event("user_message", "   ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = parse({agents::testing_support::codex_meta("i", "/w"), c.line});
    EXPECT_EQ(p.total, 0u);
    EXPECT_EQ(p.summary->prompt_count, 0u);
    // A session without a prompt still gets a summary, with this fixed title; only a review
    // session is left without one.
    EXPECT_EQ(p.summary->title, "Incomplete Codex session");
  }
}

// The text of a tool entry is a short form of its arguments. A string under `cmd` wins over a
// `path` beside it, and `path` serves when it stands alone. When neither rule fits, as with an
// array under `command` or arguments that aren't JSON, the raw argument text is kept, cut to 180
// characters.
TEST_F(CodexParseTest, ToolCallsAreSummarised) {
  const std::string long_arg(300, 'a');
  const auto p = parse({agents::testing_support::codex_meta("i", "/w"), agents::testing_support::codex_call("shell", R"({"cmd":"ls","path":"/p"})"),
                        agents::testing_support::codex_call("shell", R"({"command":["bash","-lc","ls"]})"), agents::testing_support::codex_call("apply", "not json " + long_arg),
                        R"({"type":"response_item","payload":{"type":"custom_tool_call","input":"{\"path\":\"/x\"}"}})"});
  ASSERT_EQ(p.entries.size(), 4u);
  EXPECT_EQ(p.entries[0], (core::TranscriptEntry{"tool", "ls", "shell", std::nullopt}));
  EXPECT_EQ(p.entries[1].text, R"({"command":["bash","-lc","ls"]})");
  // The raw text is 9 + 300 = 309 characters long, so the cut leaves "not json " and 171 of the
  // a's.
  EXPECT_EQ(p.entries[2].text, ("not json " + long_arg).substr(0, 180));
  // A custom tool call carries its arguments under `input`, and without a name the tool field
  // stays empty rather than becoming an empty string.
  EXPECT_EQ(p.entries[3], (core::TranscriptEntry{"tool", "/x", std::nullopt, std::nullopt}));
  EXPECT_EQ(p.search_text, "");  // tools never reach the search text
}

TEST_F(CodexParseTest, HeadersDecideIdsFoldersAndSkipping) {
  // The second header replaces the first as a whole instead of being merged into it. It holds
  // nothing but an id, so the folder, branch and parent given by the first must be gone
  // afterwards, while the start time stays although this header has none.
  auto p = parse({agents::testing_support::codex_meta("first", "/a", {{"git", {{"branch", "main"}}}, {"forked_from_id", "f"}}),
                  agents::testing_support::codex_event("user_message", "q"), R"({"type":"session_meta","payload":{"id":"second"}})"});
  ASSERT_TRUE(p.summary.has_value());
  EXPECT_EQ(p.summary->id, "second");
  EXPECT_EQ(p.summary->cwd, std::nullopt);  // the second header has none
  EXPECT_EQ(p.summary->project_dir, "");
  EXPECT_EQ(p.summary->git_branch, std::nullopt);
  EXPECT_EQ(p.summary->parent_id, std::nullopt);
  EXPECT_EQ(p.summary->started_at, 1709251200000);  // the header's own time stamp replaces the line's

  // The direct `parent_thread_id` is a number, not a string, so it is passed over and the id
  // nested under `source` is used.
  p = parse({agents::testing_support::codex_meta("x", "/a", {{"parent_thread_id", 5}, {"source", {{"subagent", {{"thread_spawn", {{"parent_thread_id", "p"}}}}}}}}),
             agents::testing_support::codex_event("user_message", "q")});
  EXPECT_EQ(p.summary->parent_id, "p");
  EXPECT_EQ(p.summary->id, "x");
  EXPECT_EQ(p.summary->project_dir, "/a");

  // An approval review is recognised from words inside the `source` object, in capitals here; the
  // next case gives them as a plain string in lower case.
  p = parse({agents::testing_support::codex_meta("r", "/a", {{"source", {{"subagent", "Review"}, {"mode", "APPROVAL"}}}}), agents::testing_support::codex_event("user_message", "q")});
  // Skipping is a successful read with no summary, and its messages aren't counted either.
  EXPECT_FALSE(p.summary.has_value());
  EXPECT_EQ(p.total, 0u);
  EXPECT_TRUE(p.entries.empty());

  // A later header ends the skipping.
  p = parse({agents::testing_support::codex_meta("r", "/a", {{"source", "approval-review"}}), agents::testing_support::codex_event("user_message", "hidden"),
             agents::testing_support::codex_meta("r2", "/b"), agents::testing_support::codex_event("user_message", "shown")});
  ASSERT_TRUE(p.summary.has_value());
  // The message between the two headers stays hidden: the later header starts the reading again
  // but doesn't bring back what was skipped.
  EXPECT_EQ(texts(p), std::vector<std::string>{"user:shown"});

  // A limit of 0 keeps no entries but still counts them, and a transcript without a header is read
  // like any other.
  p = parse({agents::testing_support::codex_event("user_message", "no header")}, 0);
  EXPECT_EQ(p.summary->id, "rollout-" + std::to_string(n));  // the file name without its extension
  EXPECT_TRUE(p.entries.empty());
  EXPECT_EQ(p.total, 1u);
}

// The same 500-character prompt is cut to 140 for the title and to 400 for the first prompt, but
// goes into the search text whole.
TEST_F(CodexParseTest, SummaryCutsAndSearchText) {
  const std::string long_prompt(500, 'x');
  const auto p = parse({agents::testing_support::codex_meta("i", "/w"), agents::testing_support::codex_event("user_message", long_prompt), agents::testing_support::codex_event("agent_message", "done"),
                        agents::testing_support::codex_event("user_message", "  last  ")});
  EXPECT_EQ(p.summary->title, std::string(140, 'x'));  // no mark
  EXPECT_EQ(p.summary->first_prompt, std::string(400, 'x'));
  EXPECT_EQ(p.summary->last_prompt, "last");
  EXPECT_EQ(p.search_text, "\n" + long_prompt + "\ndone\nlast");
  EXPECT_EQ(p.summary->provider, "codex");
  EXPECT_EQ(p.summary->summary, std::nullopt);

  // The search text stops at 32,768 bytes without splitting a character.
  const std::string wide(9000, 'a');  // each prompt is cut to 8000 characters first
  // Four prompts cut to 8000 characters take 4 x 8001 = 32,004 bytes with their line feeds, and
  // the fifth line feed makes 32,005. That leaves 763 bytes, an odd number, so filling the space
  // to the last byte would split a two-byte character.
  std::string accents;
  for (int i = 0; i < 1000; ++i) accents += "é";
  const auto q = parse({agents::testing_support::codex_event("user_message", wide), agents::testing_support::codex_event("user_message", wide), agents::testing_support::codex_event("user_message", wide),
                        agents::testing_support::codex_event("user_message", wide), agents::testing_support::codex_event("user_message", accents)});
  EXPECT_EQ(q.search_text.size(), 32767u);  // 4 x 8001 bytes, a feed, then 381 two-byte characters
  EXPECT_TRUE(q.search_text.ends_with("é"));
}

// One bad line must cost only itself. The 5 MiB line is above the 4 MiB bound, and two others
// aren't valid JSON, yet the messages around them are still read and the parse succeeds. Spaces
// around the colons make no difference.
TEST_F(CodexParseTest, LongLinesAreSkippedAndLaterLinesCount) {
  const std::string huge = agents::testing_support::codex_event("user_message", std::string(5 * 1024 * 1024, 'z'));
  const auto p = parse({agents::testing_support::codex_meta("i", "/w"), huge, agents::testing_support::codex_event("user_message", "after"), "{broken",
                        R"({"type": "event_msg", "payload": {"type" : "user_message", "message": "spaced"}})",
                        R"({"type":"response_item","payload":{"type":"function_call_output","output":""type":"x""}})"});
  EXPECT_EQ(texts(p), (std::vector<std::string>{"user:after", "user:spaced"}));
  // A file that can't be opened is a failure, unlike a file that merely holds no messages.
  EXPECT_FALSE(parse_codex_session("/nowhere.jsonl", false, 0).has_value());
}

}  // namespace
}  // namespace vesk::agents

namespace vesk::agents {
namespace {

// Pins down the corner cases where JSON readers tend to differ. An oversized number in an unused
// field must not cost the message beside it, and the last of two equal keys wins. Extreme nesting
// or bytes after the closing brace drop the line without failing the whole read.
TEST_F(CodexParseTest, LinesReadAsAGeneralJsonReaderReadsThem) {
  const std::string meta = agents::testing_support::codex_meta("id-2", "/w");
  const struct {
    const char* name;
    std::string line;
    std::vector<std::string> entries;
  } cases[] = {
      {"a number beyond 64 bits",
       R"({"type":"event_msg","n":123456789012345678901234567890,"payload":{"type":"user_message","message":"big"}})",
       {"user:big"}},
      {"a key given twice keeps the last",
       R"({"type":"event_msg","payload":{"type":"user_message","message":"first","message":"second"}})", {"user:second"}},
      {"nesting far too deep is skipped",
       std::string(100000, '[') + R"({"type":"message","role":"user","content":"deep"})" + std::string(100000, ']'), {}},
      {"trailing bytes after the object", R"({"type":"event_msg","payload":{"type":"user_message","message":"x"}} x)", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(texts(parse({meta, c.line})), c.entries);
  }
}

}  // namespace
}  // namespace vesk::agents
