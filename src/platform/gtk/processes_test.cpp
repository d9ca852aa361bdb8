/*
 * Runs real system programs through spawn and wait to check arguments, environment, working
 * folder, exit codes and timeouts.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gtk/services.hpp"

namespace vesk::platform::gtk {
namespace {

using namespace std::chrono_literals;

TEST(SpawnProcesses, ArgumentsAreAVectorNeverAShellString) {
  SpawnProcesses p;
  struct Case {
    std::vector<std::string> argv;
    std::string output;
  };
  // printf repeats its format for each remaining argument, so three arguments give three pieces
  // ending in "|". A shell would have expanded the second and split at the semicolon. The other
  // case shows that an override reaches the child.
  const Case cases[] = {
      {{"printf", "%s|", "a b", "$(echo hi)", "; rm -rf /"}, "a b|$(echo hi)|; rm -rf /|"},
      {{"/bin/sh", "-c", "printf %s \"$VESK_PROBE\""}, "probe value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv[0]);
    auto pid = p.spawn(SpawnOptions{c.argv, "", {{"VESK_PROBE", "probe value"}}, true, false});
    ASSERT_TRUE(pid.has_value()) << pid.error();
    auto result = p.wait(*pid, 5s);
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result->exit_code, 0);
    EXPECT_EQ(result->output, c.output);
  }
}

TEST(SpawnProcesses, RunsInTheGivenFolderAndReportsExitCodes) {
  SpawnProcesses p;
  const std::string folder = std::filesystem::temp_directory_path().string();
  auto pid = p.spawn(SpawnOptions{{"/bin/sh", "-c", "pwd; exit 3"}, folder, {}, true, false});
  ASSERT_TRUE(pid.has_value());
  auto result = p.wait(*pid, 5s);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->exit_code, 3);
  // The temporary folder may be reached through a symlink, so the resolved path is compared.
  EXPECT_EQ(result->output, std::filesystem::canonical(folder).string() + "\n");
}

TEST(SpawnProcesses, ATimeoutKillsAndAMissingProgramFails) {
  SpawnProcesses p;
  auto pid = p.spawn(SpawnOptions{{"sleep", "30"}, "", {}, false, false});
  ASSERT_TRUE(pid.has_value());
  const auto start = std::chrono::steady_clock::now();
  auto result = p.wait(*pid, 100ms);
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->exit_code.has_value());
  // Far below the 30 seconds of sleep, so passing means the child was killed, not waited out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_FALSE(p.spawn(SpawnOptions{{"/no/such/program"}, "", {}, false, false}).has_value());
  // An empty argument list is refused before anything starts.
  EXPECT_FALSE(p.spawn(SpawnOptions{}).has_value());
}

}  // namespace
}  // namespace vesk::platform::gtk
