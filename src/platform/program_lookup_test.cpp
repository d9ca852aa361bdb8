/*
 * Checks the lookup rules of both platforms on a POSIX host. The Windows rules get a map for an
 * environment, a real probe over temporary folders and "/" as separator, so they need no Windows
 * machine. The Linux lookup reads the process environment, which the StubPath fixture points at
 * folders of stub scripts. The terminal choice is tested with lambdas in place of a lookup and
 * touches no disk.
 */
#include "platform/program_lookup.hpp"

#include <gtest/gtest.h>
#include <optional>

#include <filesystem>
#include <map>
#include <set>

#include "testing/test_app.hpp"

namespace vesk::platform {
namespace {

namespace fs = std::filesystem;

// The map is captured by value, so the function stays usable after the argument is gone. A missing
// name gives nothing rather than an empty string, which is how the cases below express an unset
// variable.
EnvFn env_of(std::map<std::string, std::string> vars) {
  return [vars](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

void touch(const fs::path& p) { testing::write_file(p, "x"); }

// Empty parts are treated differently: ";;" in PATH yields an empty folder, while in PATHEXT it
// yields nothing. The lone byte 0xFF is not valid UTF-8 and gives the default list, as if the
// variable were unset.
TEST(WindowsPathRules, SplitsAndExtensions) {
  EXPECT_EQ(split_windows_path(R"(C:\a;"C:\b;c";;D:\d)"), (std::vector<std::string>{"C:\\a", "C:\\b;c", "", "D:\\d"}));
  EXPECT_EQ(pathext_list(std::nullopt), (std::vector<std::string>{".com", ".exe", ".bat", ".cmd"}));
  EXPECT_EQ(pathext_list(".EXE;;.CMD"), (std::vector<std::string>{".exe", ".cmd"}));
  EXPECT_EQ(pathext_list(std::string("\xff")), (std::vector<std::string>{".com", ".exe", ".bat", ".cmd"}));
}

TEST(WindowsPathRules, FindOnPath) {
  testing::TempDir dir;
  const auto a = dir / "a";
  const auto b = dir / "b";
  touch(a / "code.cmd");
  touch(a / "code.exe");
  touch(b / "tool.exe");
  fs::create_directories(a / "git.exe");  // a folder
  // The name git.exe exists twice, as a folder in the first PATH entry and as a file in the
  // second, so the two git cases below show whether folders were accepted.
  touch(b / "git.exe");
  const std::string path = a.string() + ";" + b.string();
  const auto find = [&](const std::string& name, std::map<std::string, std::string> vars) {
    return find_on_path_windows(name, env_of(vars), file_probe(), '/');
  };
  const std::string tool_exe = (b / "tool.exe").string();
  // The two tool_exe rows differ only in PATH: with none set even an absolute name is not found,
  // and with one set it is found although its folder is not listed.
  const struct {
    std::string name;
    std::map<std::string, std::string> vars;
    std::optional<std::string> want;
  } cases[] = {
      {"code", {{"PATH", path}, {"PATHEXT", ".CMD;.EXE"}}, (a / "code.cmd").string()},
      {"code", {{"PATH", path}}, (a / "code.exe").string()},  // .com, then .exe
      {"tool", {{"PATH", path}}, (b / "tool.exe").string()},
      {"git", {{"PATH", path}}, (a / "git.exe").string()},       // without an extension a folder passes
      {"git.exe", {{"PATH", path}}, (b / "git.exe").string()},   // with one it must be a file
      {"code", {}, std::nullopt},                                // PATH unset
      {tool_exe, {}, std::nullopt},              // even an absolute name
      {tool_exe, {{"PATH", a.string()}}, tool_exe},
      {"tool", {{"PATH", "\"" + b.string() + "\""}}, (b / "tool.exe").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(find(c.name, c.vars), c.want);
  }
}

TEST(WindowsPathRules, TerminalAndEditor) {
  const FindFn none = [](std::string_view) { return std::optional<std::string>(); };
  const FindFn wt = [](std::string_view n) { return n == "wt.exe" ? std::optional<std::string>("wt.exe") : std::nullopt; };
  EXPECT_EQ(resolve_terminal_windows("auto", none), "cmd");
  EXPECT_EQ(resolve_terminal_windows("auto", wt), "wt");
  EXPECT_EQ(resolve_terminal_windows("pwsh", none), "pwsh");
  // The known words match in exact case only: "PWSH" counts as any other value, and with no wt.exe
  // to find it ends at "cmd".
  EXPECT_EQ(resolve_terminal_windows("PWSH", none), "cmd");

  testing::TempDir dir;
  touch(dir / "VSCode" / "Code.exe");
  touch(dir / "Tools" / "Cursor.exe");
  const auto probe = file_probe();
  // No file is created at this path. The conversion needs only the editor's executable in the
  // folder above "bin".
  const std::string vscode_cli = (dir / "VSCode" / "bin" / "code.cmd").string();
  EXPECT_EQ(vscode_exe_from_cli(vscode_cli, probe, '/'), (dir / "VSCode" / "Code.exe").string());
  // Folder "BIN" and extension ".CMD" show that both are matched in any case.
  EXPECT_EQ(vscode_exe_from_cli((dir / "Tools" / "BIN" / "cursor.CMD").string(), probe, '/'), (dir / "Tools" / "Cursor.exe").string());
  // Without a "bin" folder around it, the path comes back unchanged.
  EXPECT_EQ(vscode_exe_from_cli((dir / "Tools" / "code.cmd").string(), probe, '/'), (dir / "Tools" / "code.cmd").string());

  touch(dir / "pf" / "Microsoft VS Code" / "Code.exe");
  EXPECT_EQ(locate_vscode_windows(env_of({{"ProgramFiles", (dir / "pf").string()}}), none, probe, '/'),
            (dir / "pf" / "Microsoft VS Code" / "Code.exe").string());
  // With no variables set, the wrapper found on PATH is the only lead, and it still has to be
  // turned into Code.exe.
  const FindFn code = [&](std::string_view n) { return n == "code" ? std::optional<std::string>(vscode_cli) : std::nullopt; };
  EXPECT_EQ(locate_vscode_windows(env_of({}), code, probe, '/'), (dir / "VSCode" / "Code.exe").string());
}

// Gives each test its own home and a PATH of two folders, bin and bin2, with an empty part between
// them. The optionals are filled in the constructor's body because dir is declared after them and
// does not exist yet when they are initialised. Being destroyed in reverse order, path_ is undone
// before isolated_.
class StubPath : public ::testing::Test {
 protected:
  std::optional<vesk::testing::IsolatedHome> isolated_;  // restored when the test ends
  StubPath() {
    isolated_.emplace(dir.path());
    path_.emplace("PATH", bin.string() + "::" + (dir / "bin2").string());
  }
  std::optional<vesk::testing::ScopedEnv> path_;
  // The owner's execute permission is what makes the file count as a program; write_file alone
  // leaves "plain" below rejected.
  void stub(const std::string& name, const fs::path& folder) {
    testing::write_file(folder / name, "#!/bin/sh\n");
    fs::permissions(folder / name, fs::perms::owner_all);
  }
  testing::TempDir dir;
  // Must stay below dir, whose value its initialiser reads.
  fs::path bin = dir / "bin";
};

// Finding git in bin2 also proves that the empty PATH part does not end the search. A folder is
// refused although it normally carries execute bits, so the regular-file test matters as well.
TEST_F(StubPath, PosixLookupTakesExecutableFiles) {
  stub("git", dir / "bin2");
  testing::write_file(bin / "plain", "not executable");
  fs::create_directories(bin / "folder");
  EXPECT_EQ(find_on_path("git"), (dir / "bin2" / "git").string());
  EXPECT_EQ(find_on_path("plain"), std::nullopt);
  EXPECT_EQ(find_on_path("folder"), std::nullopt);
  EXPECT_EQ(find_on_path((dir / "bin2" / "git").string()), (dir / "bin2" / "git").string());
  EXPECT_EQ(find_on_path(""), std::nullopt);
}

TEST_F(StubPath, DetectToolsReportsWhatIsInstalled) {
  stub("git", bin);
  stub("claude", bin);
  stub("xterm", bin);
  // konsole sits in the later PATH folder yet is reported before xterm: the order of the terminal
  // list decides, not that of PATH.
  stub("konsole", dir / "bin2");
  stub("code", bin);
  testing::TestApp app;
  auto r = app.call("detect_tools");
  ASSERT_TRUE(r.ok) << r.body;
  EXPECT_EQ(r.body, R"({"platform":"linux","terminal":"konsole","windowsTerminal":false,"pwsh":false,"editor":")" +
                        (bin / "code").string() + R"(","claude":")" + (bin / "claude").string() +
                        R"(","codex":null,"git":")" + (bin / "git").string() + R"(","terminals":["konsole","xterm"]})");
  // This folder is not on the fixture's PATH, so codex has its own lookup, and the second call
  // shows that the earlier null was not kept.
  stub("codex", dir / "home" / ".local" / "bin");
  EXPECT_EQ(app.call("detect_tools").json()["codex"], (dir / "home" / ".local" / "bin" / "codex").string());
}

TEST(LinuxTerminal, AutoTriesTheKnownOnesInOrder) {
  // Finds just the given names, under "/bin/". The expectations hold bare names, so
  // resolve_terminal must return the name it tried and not the path found.
  const auto only = [](std::set<std::string> names) -> FindFn {
    return [names](std::string_view n) { return names.contains(std::string(n)) ? std::optional<std::string>("/bin/" + std::string(n)) : std::nullopt; };
  };
  EXPECT_EQ(resolve_terminal("auto", only({"xterm", "konsole"})), "konsole");
  EXPECT_EQ(resolve_terminal("auto", only({"x-terminal-emulator", "xterm"})), "x-terminal-emulator");
  EXPECT_EQ(resolve_terminal("auto", only({})), std::nullopt);
  // The setting is compared, not trimmed: any case of "auto" picks; anything else names a program.
  EXPECT_EQ(resolve_terminal("Auto", only({"xterm", "Auto"})), "xterm");
  EXPECT_EQ(resolve_terminal("AUTO", only({"konsole"})), "konsole");
  // Both names can be found, so trimming the setting would give "xterm" and fail here.
  EXPECT_EQ(resolve_terminal(" auto", only({"xterm", " auto"})), " auto");
  EXPECT_EQ(resolve_terminal("", only({"xterm"})), "xterm");
  EXPECT_EQ(resolve_terminal("kitty", only({"kitty"})), "kitty");
  // A named terminal that is missing does not fall back to one that is installed.
  EXPECT_EQ(resolve_terminal("kitty", only({"xterm"})), std::nullopt);
}

}  // namespace
}  // namespace vesk::platform
