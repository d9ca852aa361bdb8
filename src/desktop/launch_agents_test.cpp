/*
 * Checks how launch settings and session choices become the exact argument vectors given to a
 * terminal or an editor, and which sentence comes back when something is missing. Program lookups
 * and process starts go through a fake launcher that keeps each spawn for inspection, while the
 * folders are real temporary ones because the launch code probes the disk itself. The helpers for
 * modes, argument splitting and argument vectors are tested first, then the launches built on
 * them. Messages are compared whole, so changing a word in one fails here.
 */
#include "desktop/launch_agents.hpp"
#include "desktop/launch_editor.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/fake/fake_services.hpp"
#include "testing/test_app.hpp"

namespace vesk::desktop {
namespace {

using Argv = std::vector<std::string>;
namespace fs = std::filesystem;

// The script that keep_terminal_open passes to sh -c, spelled out again so that a change there
// fails here. It runs its positional arguments as a command, then becomes the user's shell, or sh
// when SHELL is unset or empty.
const std::string kKeepOpen = "\"$@\"; exec \"${SHELL:-sh}\"";

// The lookups capture this and read the tables at call time, so a test may change on_path or codex
// after construction, but the object must stay where it was built. launcher comes last because it
// uses the members above it.
struct FakeLaunch {
  platform::fake::FakeProcesses processes;
  // Maps a name as the code looks it up to the path it resolves to; erasing an entry makes that
  // program missing.
  std::map<std::string, std::string> on_path{{"x-terminal-emulator", "/usr/bin/x-terminal-emulator"},
                                             {"claude", "/usr/bin/claude"}};
  // What the Codex lookup answers whatever it is asked; reset it to play a machine without Codex.
  std::optional<std::string> codex = "/opt/codex/bin/codex";
  Launcher launcher{processes,
                    [this](std::string_view name) -> std::optional<std::string> {
                      // The map's default ordering compares std::string keys only, so the view has
                      // to be turned into one.
                      auto it = on_path.find(std::string(name));
                      if (it == on_path.end()) return std::nullopt;
                      return it->second;
                    },
                    [this](std::string_view) { return codex; }};
  // The command the terminal was given after its -e.
  Argv last_command() {
    // Kept in a named local because argv below refers into it.
    const auto all = processes.spawned();
    if (all.empty()) return {};
    const Argv& argv = all.back().argv;
    // The first -e is taken as the terminal's own, so a later one among the agent's arguments
    // stays part of the command. With no -e at all the result is empty.
    auto e = std::find(argv.begin(), argv.end(), "-e");
    return e == argv.end() ? Argv{} : Argv(e + 1, argv.end());
  }
};

// The second "sh" becomes $0 of the script, so the agent's program is $1 and "$@" starts with it.
Argv kept_open(Argv argv) {
  Argv out{"sh", "-c", kKeepOpen, "sh"};
  out.insert(out.end(), argv.begin(), argv.end());
  return out;
}

TEST(LaunchMode, ModesAndSessionIds) {
  // 63 letters and one digit make 64 characters, the longest id accepted; the case that appends
  // "2" has 65 and must fail.
  const std::string id64 = std::string(63, 'a') + "1";
  struct Case {
    std::string mode;
    std::optional<std::string> session;
    // No value here means the parse must fail with the text in error.
    std::optional<LaunchMode> parsed;
    std::string error;
  };
  // The id is judged only for the exact word "resume". That is why "continue" passes with a
  // malformed id, and why "Resume" and " continue" fall through to a new conversation instead of
  // an error.
  const Case cases[] = {
      {"new", std::nullopt, NewConversation{}, ""},
      {"continue", "ignored_id!", ContinueLast{}, ""},
      {"resume", "6f1c-22", ResumeSession{"6f1c-22"}, ""},
      {"resume", id64, ResumeSession{id64}, ""},
      {"resume", id64 + "2", std::nullopt, "That session id doesn't look right."},
      {"resume", "-6f1c", std::nullopt, "That session id doesn't look right."},
      {"resume", "6f1c_22", std::nullopt, "That session id doesn't look right."},
      {"resume", "6f1c 22", std::nullopt, "That session id doesn't look right."},
      {"resume", "", std::nullopt, "That session id doesn't look right."},
      {"resume", std::nullopt, std::nullopt, "Choose a session to resume."},
      {"Resume", "-not-checked", NewConversation{}, ""},
      {" continue", std::nullopt, NewConversation{}, ""},
  };
  for (const auto& c : cases) {
    // A missing session and an empty one give different errors, so the trace tells them apart.
    SCOPED_TRACE(c.mode + " " + c.session.value_or("(none)"));
    auto parsed = parse_launch_mode(c.mode, c.session);
    if (c.parsed) {
      // An assertion that stops the test, since the next line dereferences the result.
      ASSERT_TRUE(parsed.has_value()) << parsed.error().text();
      EXPECT_EQ(*parsed, *c.parsed);
    } else {
      ASSERT_FALSE(parsed.has_value());
      EXPECT_EQ(parsed.error().text(), c.error);
    }
  }
}

TEST(LaunchAgents, ExtraArgumentsSplitAtBlanksHonouringQuotesWithoutExpansion) {
  // Quotes group but don't end a word: a"b c"d is the one argument "ab cd", and 'it''s' joins two
  // quoted parts into "its". Blanks alone give no argument, while a pair of empty quotes gives an
  // empty one. A quote left open runs to the end of the text, and shell characters such as $ and *
  // stay as typed.
  const std::pair<std::string, Argv> cases[] = {
      {"", {}},
      {"  \t ", {}},
      {"--model x", {"--model", "x"}},
      {"--model 'o3 mini'  -c \"a b\"", {"--model", "o3 mini", "-c", "a b"}},
      {"a\"b c\"d 'it''s'", {"ab cd", "its"}},
      {"\"\" ''", {"", ""}},
      {"$HOME `id` $(id) *.md ~", {"$HOME", "`id`", "$(id)", "*.md", "~"}},
      {"'say \"hi\"' \"it's\"", {"say \"hi\"", "it's"}},
      {"'unclosed rest", {"unclosed rest"}},
  };
  for (const auto& [text, argv] : cases) EXPECT_EQ(split_args(text), argv) << text;
}

TEST(LaunchAgents, ClaudeAndCodexArgumentVectors) {
  EXPECT_EQ(claude_argv("claude", "", NewConversation{}), (Argv{"claude"}));
  // A blank command setting falls back to "claude".
  EXPECT_EQ(claude_argv("  ", "", ContinueLast{}), (Argv{"claude", "--continue"}));
  // The quotes keep a program path with a blank in one piece, and the user's extra arguments
  // follow the ones the mode adds.
  EXPECT_EQ(claude_argv("\"/opt/My Tools/claude\"", " --model x ", ResumeSession{"ab-1"}),
            (Argv{"/opt/My Tools/claude", "--resume", "ab-1", "--model", "x"}));
  EXPECT_EQ(*codex_argv("/c/codex", "", ContinueLast{}), (Argv{"/c/codex", "resume", "--last"}));
  EXPECT_EQ(*codex_argv("/c/codex", "-m 'o3 mini'", ResumeSession{"6f1c-22"}),
            (Argv{"/c/codex", "resume", "6f1c-22", "-m", "o3 mini"}));
  // A ResumeSession can be built without parse_launch_mode, so codex_argv has to refuse a bad id
  // itself.
  EXPECT_EQ(codex_argv("/c/codex", "", ResumeSession{"a_b"}).error().text(),
            "That session id doesn't look right.");
}

TEST(LaunchAgents, CodexLookup) {
  FakeLaunch f;
  f.on_path["my-codex"] = "/usr/local/bin/my-codex";
  // The key has no quotes, so the quoted setting below is found only if its quotes are removed
  // before the lookup.
  f.on_path["/opt/codex 2/codex"] = "/opt/codex 2/codex";
  // "codex" and a blank setting both go to the launcher's own Codex lookup; any other name tried
  // here goes through on_path.
  EXPECT_EQ(*find_codex_program("codex", f.launcher), "/opt/codex/bin/codex");
  EXPECT_EQ(*find_codex_program("  ", f.launcher), "/opt/codex/bin/codex");
  EXPECT_EQ(*find_codex_program(" my-codex ", f.launcher), "/usr/local/bin/my-codex");
  EXPECT_EQ(*find_codex_program("\"/opt/codex 2/codex\"", f.launcher), "/opt/codex 2/codex");
  EXPECT_EQ(find_codex_program("other", f.launcher).error().text(),
            "Codex CLI was not found. Install it or set its executable in Launch settings.");
  // The explicit length 11 keeps the zero byte inside the string; without it the text would stop
  // at "/opt/co" and look like a good path.
  for (const std::string& bad : Argv{"/opt/co\ndex", "/opt/co\rdex", std::string("/opt/co\0dex", 11)}) {
    // The bad text comes from the lookup, not from the setting, so this shows that the found path
    // is checked too.
    f.codex = bad;
    EXPECT_EQ(find_codex_program("codex", f.launcher).error().text(),
              "The Codex command must be an executable path.");
  }
  f.codex.reset();
  EXPECT_EQ(find_codex_program("codex", f.launcher).error().text(),
            "Codex CLI was not found. Install it or set its executable in Launch settings.");
}

TEST(LaunchAgents, LaunchesStartTheTerminalInTheFolderWithTheAgentKeptOpen) {
  testing::TempDir dir;
  FakeLaunch f;
  f.on_path["xterm"] = "/usr/bin/xterm";
  LaunchSettings settings;
  settings.terminal = "xterm";
  settings.codex_args = "--model 'o3 mini'";
  // The blanks and the trailing slash must both go, as the working folder is compared with the
  // plain dir.str() below. The title loses its double quotes.
  ASSERT_TRUE(
      launch_claude(f.launcher, "  " + dir.str() + "/ ", settings, ContinueLast{}, "My \"app\"").has_value());
  ASSERT_TRUE(
      launch_codex(f.launcher, dir.str(), settings, ResumeSession{"6f1c-22"}, std::nullopt).has_value());
  const auto spawned = f.processes.spawned();
  ASSERT_EQ(spawned.size(), 2u);
  Argv claude{"/usr/bin/xterm", "-T", "My app", "-e"};
  // The default command stays "claude" as typed although the lookup knows its full path, whereas
  // Codex is started by the path that was found.
  for (auto& a : kept_open({"claude", "--continue"})) claude.push_back(a);
  EXPECT_EQ(spawned[0].argv, claude);
  EXPECT_EQ(spawned[0].cwd, dir.str());
  EXPECT_EQ(f.last_command(), kept_open({"/opt/codex/bin/codex", "resume", "6f1c-22", "--model", "o3 mini"}));
  EXPECT_EQ(spawned[1].cwd, dir.str());
}

TEST(LaunchAgents, ChecksRunInOrderAndAFailedStartIsTheSystemReason) {
  testing::TempDir dir;
  testing::write_file(dir / "file", "x");
  FakeLaunch f;
  // With Codex missing and the folder missing too, the message shows which check ran first.
  f.codex.reset();
  // The Codex lookup comes before the folder check.
  EXPECT_EQ(launch_codex(f.launcher, "/no/such", {}, NewConversation{}, std::nullopt).error().text(),
            "Codex CLI was not found. Install it or set its executable in Launch settings.");
  // A plain file exists but isn't a folder, and gets the same sentence as a missing one. The path
  // in the message is already trimmed.
  EXPECT_EQ(
      launch_claude(f.launcher, " " + (dir / "file").string() + " ", {}, NewConversation{}, std::nullopt)
          .error()
          .text(),
      "The folder " + (dir / "file").string() + " doesn't exist.");
  // Folder and terminal are both good here, so the spawn itself is what fails, and its reason must
  // arrive unchanged.
  f.processes.fail_next("spawn", "No such file or directory");
  auto failed = launch_in_terminal(f.launcher, dir.str(), "auto", std::nullopt, std::nullopt);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().kind(), ErrorKind::Io);
  EXPECT_EQ(failed.error().text(), "No such file or directory");
}

// A missing program is told in a sentence before anything starts, never as a bare system error.
TEST(LaunchAgents, MissingProgramsAreToldInSentences) {
  testing::TempDir dir;
  FakeLaunch f;
  f.on_path.erase("claude");
  EXPECT_EQ(launch_claude(f.launcher, dir.str(), {}, NewConversation{}, std::nullopt).error().text(),
            "Claude Code CLI was not found. Install it or set its executable in Launch settings.");
  LaunchSettings own;
  own.claude_command = "/opt/claude/bin/claude";
  // The fake lookup knows only its table, so even a full path needs an entry.
  f.on_path["/opt/claude/bin/claude"] = "/opt/claude/bin/claude";
  EXPECT_TRUE(launch_claude(f.launcher, dir.str(), own, NewConversation{}, std::nullopt).has_value());

  f.on_path.clear();
  // All three spellings mean automatic choice, so the sentence lists every terminal tried; a named
  // terminal lists only itself.
  for (const char* setting : {"auto", "Auto", ""}) {
    SCOPED_TRACE(setting);
    EXPECT_EQ(launch_in_terminal(f.launcher, dir.str(), setting, std::nullopt, std::nullopt).error().text(),
              "No terminal was found (tried x-terminal-emulator, gnome-terminal, konsole, xfce4-terminal, xterm). "
              "Set your terminal in Settings \u2192 Launching.");
  }
  EXPECT_EQ(launch_in_terminal(f.launcher, dir.str(), "kitty", std::nullopt, std::nullopt).error().text(),
            "No terminal was found (tried kitty). Set your terminal in Settings \u2192 Launching.");
  EXPECT_EQ(f.processes.spawned().size(), 1u);  // only the Claude with its own command
}

TEST(LaunchEditor, EndOfOptionsOnlyForEditorsThatReadIt) {
  testing::TempDir dir;
  FakeLaunch f;
  f.on_path["code"] = "/usr/bin/code";
  f.on_path["subl"] = "/opt/sublime/subl";
  ASSERT_TRUE(launch_editor(f.launcher, dir.str(), "").has_value());
  ASSERT_TRUE(launch_editor(f.launcher, dir.str(), "subl").has_value());
  const auto spawned = f.processes.spawned();
  ASSERT_EQ(spawned.size(), 2u);
  // The "--" depends on the file name of the program found: "code" is on the known list and "subl"
  // isn't.
  EXPECT_EQ(spawned[0].argv, (Argv{"/usr/bin/code", "--", dir.str()}));
  EXPECT_EQ(spawned[1].argv, (Argv{"/opt/sublime/subl", dir.str()}));
}

TEST(LaunchAgents, ResumeSessionPicksTheToolAndPrintsFailures) {
  testing::TempDir dir;
  FakeLaunch f;
  const LaunchSettings settings;
  resume_session(f.launcher, dir.str(), "6f1c-22", "app · fix the build", "codex", settings);
  EXPECT_EQ(f.last_command(), kept_open({"/opt/codex/bin/codex", "resume", "6f1c-22"}));
  // The tool name is matched exactly, so "Codex" with a capital starts the other agent.
  resume_session(f.launcher, dir.str(), "6f1c-22", "app", "Codex", settings);
  EXPECT_EQ(f.last_command(), kept_open({"claude", "--resume", "6f1c-22"}));
  ASSERT_EQ(f.processes.spawned().size(), 2u);
  // The title follows the terminal program and its title option; the middle dot isn't among the
  // characters that title cleaning drops.
  EXPECT_EQ(f.processes.spawned()[0].argv[2], "app · fix the build");

  ::testing::internal::CaptureStderr();
  // Neither failure reaches the caller as a result; each is one line on standard error after
  // "resume: ".
  resume_session(f.launcher, dir.str(), "6f1c_22", "app", "codex", settings);
  resume_session(f.launcher, (dir / "gone").string(), "6f1c-22", "app", "claude", settings);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "resume: That session id doesn't look right.\nresume: The folder " + (dir / "gone").string() +
                " doesn't exist.\n");
  // Still the two from before, so neither failed call started a process.
  EXPECT_EQ(f.processes.spawned().size(), 2u);
}

}  // namespace
}  // namespace vesk::desktop
