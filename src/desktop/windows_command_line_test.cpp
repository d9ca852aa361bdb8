/*
 * Pins the exact command lines and flags for quoting, terminals, agents, editors and Explorer. The
 * functions under test only build values, so no Windows is needed: finds stands in for the PATH
 * lookup, and command_line flattens a Process into the text that is compared. Several tests are
 * tables of input and expected text, where a new case is one more row. Agent lines are also passed
 * through terminal_process, to show that the shell text inside arrives unchanged.
 */
#include "desktop/windows_command_line.hpp"

#include <gtest/gtest.h>

#include <map>

#include "desktop/launch_terminal.hpp"

namespace vesk::desktop::windows {
namespace {

// The map is captured by value, so the returned function can outlive the argument. A name that
// isn't in the map gives nullopt, like a program that isn't on PATH.
platform::FindFn finds(std::map<std::string, std::string> found) {
  return [found](std::string_view name) -> std::optional<std::string> {
    auto it = found.find(std::string(name));
    if (it == found.end()) return std::nullopt;
    return it->second;
  };
}

// Wraps the id unchecked, which lets a test hand over one that parse_launch_mode refuses.
LaunchMode resume(std::string id) { return ResumeSession{std::move(id)}; }

TEST(WindowsCommandLine, RegularArgumentsAreQuotedTheWayCommandLineToArgvReadsThem) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"", R"("")"},
      {"a b", R"("a b")"},
      {"a\tb", "\"a\tb\""},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(a\"b)", R"(a\\\"b)"},
      {R"(C:\path with\)", R"("C:\path with\\")"},
      {R"(C:\no\spaces\)", R"(C:\no\spaces\)"},
      {R"(\\server\share)", R"(\\server\share)"},
  };
  for (const auto& [arg, quoted] : cases) EXPECT_EQ(quote_argument(arg), quoted) << arg;
  // The middle argument is raw and keeps its spaces and && bare. The empty one must appear as "",
  // or the program would receive one argument fewer.
  EXPECT_EQ(command_line(Process{"C:\\Program Files\\x.exe", {{"a b"}, {"title x && y", true}, {""}}, 0}),
            R"("C:\Program Files\x.exe" "a b" title x && y "")");
}

// The limit counts characters, not bytes: in the last row the accented letter takes two bytes, yet
// 59 more letters follow it, which makes 60 characters in 61 bytes. Spaces are neither trimmed nor
// merged, so dropping | from between two spaces leaves both.
TEST(WindowsCommandLine, TerminalTitleDropsShellCharactersAndKeepsSixty) {
  const std::string seventy(70, 'a');
  const std::pair<std::string, std::string> cases[] = {
      {R"(My "app" | tests & more)", "My app  tests  more"},
      {seventy, std::string(60, 'a')},
      {R"("&;<>^|)", ""},
      {"||||" + seventy, std::string(60, 'a')},  // removed characters don't count
      {"  padded  ", "  padded  "},
      {std::string(30, '|') + "\xC3\xA9" + std::string(65, 'b'), "\xC3\xA9" + std::string(59, 'b')},
  };
  for (const auto& [title, cleaned] : cases) EXPECT_EQ(terminal_title(title), cleaned) << title;
}

TEST(WindowsCommandLine, WorkingFolderLosesTrailingSeparatorsButNotTheRoot) {
  EXPECT_EQ(working_folder(R"(C:\Work\app\)"), R"(C:\Work\app)");
  EXPECT_EQ(working_folder(R"(C:\Work\app\/\)"), R"(C:\Work\app)");
  EXPECT_EQ(working_folder(R"(C:\)"), R"(C:\)");
  EXPECT_EQ(working_folder("C:"), "C:");
  EXPECT_EQ(working_folder("\\\\"), "\\\\");
}

TEST(WindowsCommandLine, TheFourTerminalsWithAndWithoutCommandAndTitle) {
  const std::string wt_path = R"(C:\Users\me\AppData\Local\Microsoft\WindowsApps\wt.exe)";
  const platform::FindFn none = finds({});
  const platform::FindFn found =
      finds({{"wt.exe", wt_path}, {"pwsh.exe", R"(C:\Program Files\PowerShell\7\pwsh.exe)"}});
  struct Case {
    std::string resolved;
    std::optional<std::string> title;
    std::optional<std::string> command;
    // Points at none or found, so the rows cover both the bare-name fallback and a looked-up path.
    // The pwsh path holds a space and is therefore quoted in the expected line, while the wt path
    // is not.
    const platform::FindFn* find;
    std::string line;
    std::uint32_t flags;
  };
  const std::string folder = R"(C:\Work\my app)";
  // An empty title must give the same line as no title. The PowerShell rows with a title expect it
  // to be missing from the line, and only the wt rows show the folder.
  const Case cases[] = {
      {"wt", std::nullopt, std::nullopt, &none, R"(wt.exe -w 0 nt -d "C:\Work\my app")", 0},
      {"wt", "My app", "claude --continue", &found,
       wt_path + R"( -w 0 nt -d "C:\Work\my app" --title "My app" cmd.exe /k claude --continue)", 0},
      {"wt", "", "claude", &none, R"(wt.exe -w 0 nt -d "C:\Work\my app" cmd.exe /k claude)", 0},
      {"pwsh", "My app", std::nullopt, &none, "pwsh.exe -NoLogo", kCreateNewConsole},
      {"pwsh", std::nullopt, "& 'C:\\codex.exe' resume --last", &found,
       R"("C:\Program Files\PowerShell\7\pwsh.exe" -NoLogo -NoExit -Command & 'C:\codex.exe' resume --last)",
       kCreateNewConsole},
      {"powershell", "t", "claude", &none, "powershell.exe -NoLogo -NoExit -Command claude",
       kCreateNewConsole},
      {"cmd", "My app", "claude --continue", &found, "cmd.exe /k title My app && claude --continue",
       kCreateNewConsole},
      {"cmd", std::nullopt, "claude", &none, "cmd.exe /k claude", kCreateNewConsole},
      {"cmd", "My app", std::nullopt, &none, "cmd.exe /k title My app", kCreateNewConsole},
      {"cmd", "", "claude", &none, "cmd.exe /k claude", kCreateNewConsole},
      {"cmd", std::nullopt, std::nullopt, &none, "cmd.exe", kCreateNewConsole},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const Process p = terminal_process(c.resolved, folder, c.title, c.command, *c.find);
    EXPECT_EQ(command_line(p), c.line);
    // command_line leaves the flags out, so they need a check of their own.
    EXPECT_EQ(p.flags, c.flags);
  }
}

TEST(WindowsCommandLine, AgentCommandLinesUnderTheCommandPrompt) {
  const platform::FindFn none = finds({});
  // Wraps an agent's line in the cmd terminal without a title, so quotes in the expected text are
  // those the agent function wrote, passed through the raw argument untouched.
  auto whole = [&](const std::string& line) {
    return command_line(terminal_process("cmd", "C:\\w", {}, line, none));
  };
  EXPECT_EQ(whole(claude_command_line("claude", "", NewConversation{})), "cmd.exe /k claude");
  EXPECT_EQ(whole(claude_command_line("claude", "", ContinueLast{})), "cmd.exe /k claude --continue");
  EXPECT_EQ(whole(claude_command_line("claude", "", resume("6f1c-22"))),
            "cmd.exe /k claude --resume 6f1c-22");
  EXPECT_EQ(whole(*codex_command_line(R"(C:\Tools\codex.exe)", "cmd", ContinueLast{}, "")),
            R"(cmd.exe /k C:\Tools\codex.exe resume --last)");
  // The space in this path is outside the set allowed bare, so it is quoted; the path in the check
  // before has only letters, a colon, a dot and backslashes.
  EXPECT_EQ(whole(*codex_command_line(R"(C:\Program Files\Codex\codex.exe)", "cmd", resume("6f1c-22"), "")),
            R"(cmd.exe /k "C:\Program Files\Codex\codex.exe" resume 6f1c-22)");
}

// An already quoted command isn't quoted twice, and a blank one falls back to claude. A tab alone
// brings no quotes here, unlike in quote_argument.
TEST(WindowsCommandLine, ClaudeCommandQuotingAndExtraArguments) {
  const std::pair<std::string, std::string> commands[] = {
      {R"(C:\My Tools\claude.exe)", R"("C:\My Tools\claude.exe")"},
      {R"("C:\My Tools\claude.exe")", R"("C:\My Tools\claude.exe")"},
      {"C:\\My\tTools\\claude.exe", "C:\\My\tTools\\claude.exe"},
      {"   ", "claude"},
      {"  claude  ", "claude"},
  };
  for (const auto& [command, line] : commands)
    EXPECT_EQ(claude_command_line(command, "", NewConversation{}), line);
  // Blank extra arguments must leave no trailing space behind.
  EXPECT_EQ(claude_command_line("claude", "  ", ContinueLast{}), "claude --continue");
  EXPECT_EQ(claude_command_line("claude", " --model x ", ContinueLast{}), "claude --continue --model x");
}

TEST(WindowsCommandLine, CodexPathQuotingPerTerminal) {
  // The apostrophe separates the two forms. PowerShell needs it doubled inside single quotes; for
  // cmd and wt it is merely a character outside the bare set, which puts the path in double
  // quotes.
  const std::string devs = R"(C:\Dev's\codex.exe)";
  EXPECT_EQ(*codex_command_line(devs, "pwsh", NewConversation{}, ""), R"(& 'C:\Dev''s\codex.exe')");
  EXPECT_EQ(*codex_command_line(devs, "powershell", resume("ab"), " -m o3 "),
            R"(& 'C:\Dev''s\codex.exe' resume ab -m o3)");
  EXPECT_EQ(*codex_command_line(devs, "cmd", NewConversation{}, ""), R"("C:\Dev's\codex.exe")");
  EXPECT_EQ(*codex_command_line(devs, "wt", NewConversation{}, ""), R"("C:\Dev's\codex.exe")");
  // PowerShell takes ! literally inside single quotes, so the path refused for cmd and wt below is
  // accepted here.
  EXPECT_EQ(*codex_command_line(R"(C:\Tools!\codex.exe)", "pwsh", NewConversation{}, ""),
            R"(& 'C:\Tools!\codex.exe')");
  for (const std::string bad : {R"(C:\Tools!\codex.exe)", R"(C:\100%\codex.exe)", R"(C:\a"b\codex.exe)"}) {
    for (const char* terminal : {"cmd", "wt"}) {
      auto line = codex_command_line(bad, terminal, NewConversation{}, "");
      ASSERT_FALSE(line.has_value()) << bad;
      EXPECT_EQ(line.error().text(), "Use PowerShell for a Codex path containing %, ! or quotes.");
    }
  }
  // The id is checked again before it goes into the line.
  auto bad_id = codex_command_line(R"(C:\codex.exe)", "cmd", resume("-x"), "");
  // An id that starts with a dash could be taken for an option of the program instead of a
  // session.
  ASSERT_FALSE(bad_id.has_value());
  EXPECT_EQ(bad_id.error().text(), "That session id doesn't look right.");
}

TEST(WindowsCommandLine, EditorsAndExplorer) {
  // ED.BAT shows that the extension is matched without regard to case, and .cmd as a whole file
  // name counts as no extension, so it isn't sent through cmd.exe.
  const std::pair<Process, std::string> cases[] = {
      {editor_process(R"(C:\Tools\bin\cursor.cmd)", R"(C:\Work\my app)"),
       R"(cmd.exe /c ""C:\Tools\bin\cursor.cmd" "C:\Work\my app"")"},
      {editor_process(R"(C:\Tools\ED.BAT)", R"(C:\Work\app)"),
       R"(cmd.exe /c ""C:\Tools\ED.BAT" "C:\Work\app"")"},
      {editor_process(R"(C:\VS Code\Code.exe)", R"(C:\Work\my app)"),
       R"("C:\VS Code\Code.exe" "C:\Work\my app")"},
      {editor_process(R"(C:\Tools\.cmd)", R"(C:\w)"), R"(C:\Tools\.cmd C:\w)"},
      {reveal_process("C:/Work/app/read me.md", true), R"(explorer.exe /select,"C:\Work\app\read me.md")"},
      {reveal_process("C:/Work/my app", false), R"(explorer.exe "C:\Work\my app")"},
  };
  for (const auto& [process, line] : cases) EXPECT_EQ(command_line(process), line);
  // The table compares text only, so the hidden console of a batch editor is checked here.
  EXPECT_EQ(editor_process(R"(C:\Tools\bin\cursor.cmd)", "x").flags, kCreateNoWindow);
  EXPECT_EQ(editor_process(R"(C:\Code.exe)", "x").flags, 0u);
}

}  // namespace
}  // namespace vesk::desktop::windows
