// The launch commands through vesk-invoke, which starts real programs: stubs on a temporary PATH
// record the folder and the arguments they get.
#include <gtest/gtest.h>
#include <optional>

#include <sstream>

#include "desktop/launch_fixture.hpp"
#include "invoke_session.hpp"
#include "util/json.hpp"

namespace vesk::invoke {
namespace {

using desktop::testing_stubs::StubPath;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// Checks what the launch commands start: the program, its folder and its arguments, or the error
// sentence when they refuse. A test feeds JSON request lines to run(), compares the replies, then
// reads what the stubs recorded. Each run() opens a new session over the same data folder, so a
// setting saved in one call still holds in the next. The second test takes stubs away step by step
// to reach the not-found replies.
const std::string kKeepOpen = "arg=\"$@\"; exec \"${SHELL:-sh}\"";

class LaunchThroughInvoke : public ::testing::Test {
 protected:
  // Declared ahead of home_, so it is built before the path exists; the optional stays empty until
  // the constructor body can fill it.
  std::optional<vesk::testing::IsolatedHome> isolated_;  // restored when the test ends
  LaunchThroughInvoke() {
    isolated_.emplace(home_.path());
    stubs_.add("x-terminal-emulator", true);
    stubs_.add("codex");
    stubs_.add("claude");
    stubs_.add("code");
    // The space in the name would split the path in two if a launch passed it unquoted.
    project_ = fs::path(home_.str()) / "my project";
    fs::create_directories(project_);
    vesk::testing::write_file(project_ / "notes.md", "x");
  }

  // One reply line per request.
  Lines run(const Lines& requests) {
    std::string input;
    for (const auto& r : requests) input += r + "\n";
    std::istringstream in(input);
    std::ostringstream out, err;
    EXPECT_EQ(run_invoke(in, out, err,
                         InvokeOptions{(fs::path(home_.str()) / "data").string(), false, 1'700'000'000'000}),
              0)
        << err.str();
    Lines lines;
    std::istringstream replies(out.str());
    for (std::string line; std::getline(replies, line);) lines.push_back(line);
    return lines;
  }
  // args goes in as raw JSON, so string values in it must be quoted first, with q() for text built
  // at run time.
  std::string request(const std::string& cmd, const std::string& args) {
    return R"({"cmd":")" + cmd + R"(","args":)" + args + "}";
  }
  std::string q(const std::string& text) { return util::json_quote(text); }

  vesk::testing::TempDir home_;
  StubPath stubs_;
  fs::path project_;
};

TEST_F(LaunchThroughInvoke, TerminalsAndAgentsStartInTheFolderWithTheirArguments) {
  const std::string dir = project_.string();
  // Index 1 is the launch reply, after the one for settings_set. The path arrives with outer
  // spaces and a trailing slash yet must be recorded as plain dir, and the title My "app" | x
  // loses its quotes and bar, which leaves two spaces before x.
  EXPECT_EQ(run({request("settings_set", R"({"settings":{"codexArgs":"--model 'o3 mini'"}})"),
                 request("launch_terminal",
                         R"({"path":)" + q("  " + dir + "/  ") + R"(,"title":"My \"app\" | x"})")})[1],
            R"({"ok":null})");
  EXPECT_EQ(stubs_.record("x-terminal-emulator"), (Lines{"cwd=" + dir, "arg=-T", "arg=My app  x"}));

  EXPECT_EQ(run({request("launch_codex", R"({"path":)" + q(dir) + R"(,"mode":"continue","session":null})")}),
            Lines{R"({"ok":null})"});
  // The sh after the script fills $0, so "$@" begins at the codex path: the script runs codex with
  // its arguments, then exec swaps in a shell that keeps the window open. The saved codexArgs
  // split as a shell would, --model 'o3 mini' giving two arguments, and continue becomes resume
  // --last.
  EXPECT_EQ(stubs_.record("x-terminal-emulator"),
            (Lines{"cwd=" + dir, "arg=-e", "arg=sh", "arg=-c", kKeepOpen, "arg=sh",
                   "arg=" + stubs_.folder() + "/bin/codex", "arg=resume", "arg=--last", "arg=--model",
                   "arg=o3 mini"}));
  // The terminal really ran it, in the folder.
  EXPECT_EQ(stubs_.record("codex"),
            (Lines{"cwd=" + dir, "arg=resume", "arg=--last", "arg=--model", "arg=o3 mini"}));

  EXPECT_EQ(run({request("launch_claude",
                         R"({"path":)" + q(dir) + R"(,"mode":"resume","session":"6f1c-22","title":"app"})")}),
            Lines{R"({"ok":null})"});
  EXPECT_EQ(stubs_.record("x-terminal-emulator"),
            (Lines{"cwd=" + dir, "arg=-T", "arg=app", "arg=-e", "arg=sh", "arg=-c", kKeepOpen, "arg=sh",
                   "arg=claude", "arg=--resume", "arg=6f1c-22"}));

  EXPECT_EQ(
      run({request("launch_editor", R"({"path":)" + q(" " + (project_ / "notes.md").string() + " ") + "}")}),
      Lines{R"({"ok":null})"});
  // The editor starts in the test's own current folder, not the project, and -- ends the options,
  // so what follows is read as a path.
  EXPECT_EQ(stubs_.record("code"),
            (Lines{"cwd=" + fs::current_path().string(), "arg=--", "arg=" + (project_ / "notes.md").string()}));
  EXPECT_TRUE(desktop::testing_stubs::no_zombie_left());
}

TEST_F(LaunchThroughInvoke, RefusalsNameWhatIsWrongAndStartNothing) {
  const std::string file = (project_ / "notes.md").string();
  const std::string missing = (project_ / "gone").string();
  // Replies come in request order. notes.md exists but is a file, so as a folder it is refused;
  // a_b fails the id check that 6f1c-22 passes above.
  EXPECT_EQ(
      run({
          request("launch_terminal", R"({"path":)" + q(" " + file + " ") + "}"),
          request("launch_claude", R"({"path":)" + q(project_.string()) + R"(,"mode":"resume"})"),
          request("launch_codex",
                  R"({"path":)" + q(project_.string()) + R"(,"mode":"resume","session":"a_b"})"),
          request("launch_editor", R"({"path":)" + q(missing) + "}"),
      }),
      (Lines{"{\"err\":" + q("The folder " + file + " doesn't exist.") + "}",
             R"({"err":"Choose a session to resume."})", R"({"err":"That session id doesn't look right."})",
             "{\"err\":" + q(missing + " doesn't exist.") + "}"}));
  {
    // A relative folder would reach the program as an option, and name a folder of ours.
    fs::create_directories(project_ / "-dash");
    // From here -dash names a real folder, so the refusals must come from the path being relative,
    // not from its absence.
    const vesk::testing::ScopedCurrentDir in_project(project_);
    EXPECT_EQ(run({request("launch_terminal", R"({"path":"-dash"})"), request("launch_editor", R"({"path":" -dash"})"),
                   request("launch_claude", R"({"path":"-dash","mode":"new"})")}),
              (Lines{R"({"err":"-dash isn't a full path to a folder."})", R"({"err":"-dash isn't a full path."})",
                     R"({"err":"-dash isn't a full path to a folder."})"}));
    EXPECT_FALSE(stubs_.recorded("code"));
  }
  // The terminal stub stays, so the codex refusal is about the CLI alone, and the check below
  // shows that no terminal opened for it.
  stubs_.remove("codex");
  stubs_.remove("code");
  EXPECT_EQ(
      run({request("launch_codex", R"({"path":)" + q(project_.string()) + R"(,"mode":"new"})"),
           request("launch_editor", R"({"path":)" + q(file) + "}")}),
      (Lines{R"({"err":"Codex CLI was not found. Install it or set its executable in Launch settings."})",
             R"({"err":"VS Code wasn't found. Set your editor in Settings → Launching."})"}));
  EXPECT_FALSE(stubs_.recorded("x-terminal-emulator"));
  // No terminal to start, or no Claude: a sentence saying what is missing.
  stubs_.remove("claude");
  EXPECT_EQ(run({request("launch_claude", R"({"path":)" + q(project_.string()) + R"(,"mode":"new"})")}),
            Lines{R"({"err":"Claude Code CLI was not found. Install it or set its executable in Launch settings."})"});
  stubs_.remove("x-terminal-emulator");
  EXPECT_EQ(run({request("launch_terminal", R"({"path":)" + q(project_.string()) + "}")}),
            Lines{R"({"err":"No terminal was found (tried x-terminal-emulator, gnome-terminal, konsole, xfce4-terminal, )"
                  R"(xterm). Set your terminal in Settings → Launching."})"});
}

}  // namespace
}  // namespace vesk::invoke
