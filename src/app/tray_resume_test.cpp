// The tray's resume items start the agent in a terminal, on a thread of their own.
#include <gtest/gtest.h>

#include "app/tray.hpp"
#include "core/app.hpp"
#include "core/app_state.hpp"
#include "desktop/launch_agents.hpp"
#include "desktop/launch_fixture.hpp"
#include "platform/posix_processes.hpp"
#include "testing/test_app.hpp"
#include "agents/sessions.hpp"
#include "core/settings_owner.hpp"
#include "testing/settings_state.hpp"

namespace vesk::app {
namespace {

using desktop::testing_stubs::StubPath;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

// The script handed to `sh -c`: it runs its arguments, then replaces itself with the user's shell,
// or `sh` when SHELL is unset or empty, so the terminal stays open after the tool ends.
const std::string kKeepOpen = "\"$@\"; exec \"${SHELL:-sh}\"";

TEST(TrayResumeLaunch, AResumeItemStartsItsToolInTheEntrysFolderUnderItsLabel) {
  StubPath stubs;
  const std::string terminal = stubs.add("x-terminal-emulator", true);
  const std::string codex = stubs.add("codex");
  testing::TestApp t;
  testing::TempDir project;
  // The guard is a temporary, released at the end of this statement, before the handler reads the
  // settings.
  vesk::testing::settings(t.state()).lock()->codex_args = "--search";
  agents::Sessions::set_resume_list(*t.app, {
                                                core::RecentSession{project.str(), "6f1c-22", "Codex: fix the build  ·  app", "codex"},
                                            });
  on_tray_menu(*t.app, "resume:0");
  // The launch happens on a detached thread that can't be joined, so the test polls for up to five
  // seconds and stops at the first spawn.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (t.fake.processes.spawned().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  const auto spawned = t.fake.processes.spawned();
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0].cwd, project.str());
  // The "sh" after the script becomes its $0, so "$@" starts at the codex path and the tool's name
  // isn't run twice.
  EXPECT_EQ(spawned[0].argv, (Lines{terminal, "-T", "Codex: fix the build  ·  app", "-e", "sh", "-c",
                                    kKeepOpen, "sh", codex, "resume", "6f1c-22", "--search"}));
}

// Calls resume_session directly with real processes, so everything is done on the test's own
// thread and no polling is needed.
TEST(TrayResumeLaunch, ResumeStartsTheRealStubOrPrintsOneLine) {
  StubPath stubs;
  stubs.add("x-terminal-emulator", true);
  stubs.add("codex");
  testing::TempDir project;
  platform::PosixProcesses processes;
  desktop::Launcher launcher = desktop::system_launcher(processes);
  desktop::resume_session(launcher, project.str(), "6f1c-22", "app", "codex", desktop::LaunchSettings{});
  EXPECT_EQ(stubs.record("codex"), (Lines{"cwd=" + project.str(), "arg=resume", "arg=6f1c-22"}));

  ::testing::internal::CaptureStderr();
  // The id differs from the accepted one just by its underscore, which is enough for it to be
  // refused with a line on stderr.
  desktop::resume_session(launcher, project.str(), "6f1c_22", "app", "codex", desktop::LaunchSettings{});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "resume: That session id doesn't look right.\n");
  EXPECT_TRUE(desktop::testing_stubs::no_zombie_left());
}

}  // namespace
}  // namespace vesk::app
