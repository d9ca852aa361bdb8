/*
 * Checks the homes, the skill roots, the project folders and the write rules against real files in
 * a temporary folder. The fixture isolates the environment first and only then asks for the homes,
 * so each test starts from its own profile. Tests write registries and folders below it, call the
 * functions and compare whole lists, which pins the order as well as the content.
 */
#include "agents/agent_homes.hpp"

#include <gtest/gtest.h>
#include <optional>

#include <filesystem>

#include "testing/test_app.hpp"

namespace vesk::agents {
namespace {

namespace fs = std::filesystem;

class AgentHomesTest : public ::testing::Test {
 protected:
  // Declared ahead of `tmp`, so it starts empty and is filled in the constructor body, once `tmp`
  // exists. Members are destroyed in reverse order, so `tmp` goes before the isolation does.
  std::optional<vesk::testing::IsolatedHome> isolated_;  // restored when the test ends
  AgentHomesTest() {
    isolated_.emplace(tmp.path());
    // `canonical` throws for a missing path, so the home folder must exist by now; `agent_homes`
    // reads the environment, so the isolation must already be in place.
    home = fs::canonical(tmp / "home").string();
    homes = *agent_homes();
  }
  // Flattens each root into one line, such as "~/.codex/skills/.system codex system ro", so one
  // comparison covers path, provider, scope, flag and order.
  std::vector<std::string> paths(const std::vector<SkillRoot>& roots) const {
    std::vector<std::string> out;
    for (const auto& r : roots) {
      std::string p = r.path;
      if (p.starts_with(home)) p = "~" + p.substr(home.size());
      out.push_back(p + " " + r.provider + " " + r.scope + (r.read_only ? " ro" : ""));
    }
    return out;
  }
  testing::TempDir tmp;
  std::string home;
  AgentHomes homes;
};

TEST_F(AgentHomesTest, HomesFollowTheVariables) {
  EXPECT_EQ(homes.claude, tmp.str() + "/home/.claude");
  EXPECT_EQ(homes.codex, tmp.str() + "/home/.codex");
  EXPECT_EQ(homes.agents, tmp.str() + "/home/.agents");
  // A blank value and an empty one both count as unset and lead back to the profile folder.
  const testing::ScopedEnv claude("CLAUDE_CONFIG_DIR", "  ");
  const testing::ScopedEnv codex("CODEX_HOME", "");
  auto fallback = agent_homes();
  EXPECT_EQ(fallback->claude, tmp.str() + "/home/.claude");
  EXPECT_EQ(fallback->codex, tmp.str() + "/home/.codex");
}

TEST_F(AgentHomesTest, FixedRootsThenPluginsThenProjectsWithoutRepeats) {
  // 21 install paths in one entry (the 21st is ignored), one relative path, one other shape.
  nlohmann::json installs = nlohmann::json::array();
  for (int i = 1; i <= 21; ++i) installs.push_back({{"installPath", "/opt/p" + std::to_string(i)}});
  // The JSON library reads a braced list as an object when each item is a pair led by a string, so
  // "b" becomes an array of two objects. Its "/opt/p1" repeats the first install of "a" and must
  // not show up twice.
  nlohmann::json registry = {{"plugins", {{"a", installs},
                                          {"b", {{{"installPath", "relative/p"}}, {{"installPath", "/opt/p1"}}}},
                                          {"c", "not a list"}}}};
  testing::write_file(fs::path(homes.claude) / "plugins/installed_plugins.json", registry.dump());
  // A broken Codex registry adds no roots and must not disturb those of the Claude one.
  testing::write_file(fs::path(homes.codex) / "plugins/installed_plugins.json", "{not json");
  fs::create_directories(tmp / "repo/.git");
  fs::create_directories(tmp / "repo/a/b/c");
  const std::string repo = fs::canonical(tmp / "repo").string();
  // The second folder lies on the first one's way up to the repository and the third repeats the
  // first, so neither adds a root.
  const auto roots = skill_roots(homes, {(tmp / "repo/a/b/c").string(), (tmp / "repo/a").string(),
                                         (tmp / "repo/a/b/c").string()});
  std::vector<std::string> want = {"~/.claude/skills claude user",       "~/.codex/skills codex user",
                                   "~/.agents/skills agents user",       "~/.codex/skills/.system codex system ro",
                                   "~/.claude/plugins claude plugin ro", "~/.codex/plugins codex plugin ro"};
  for (int i = 1; i <= 20; ++i) want.push_back("/opt/p" + std::to_string(i) + " claude plugin ro");
  // Four folders, nearest first, with three providers each: 12 project roots after the plugins.
  for (const char* dir : {"/a/b/c", "/a/b", "/a", ""}) {
    for (const char* provider : {"claude", "codex", "agents"}) {
      want.push_back(repo + dir + "/." + provider + "/skills " + provider + " project");
    }
  }
  EXPECT_EQ(paths(roots), want);
  // Without working folders only the 6 fixed roots and the 20 plugin roots remain, hence 26.
  EXPECT_EQ(paths(skill_roots(homes, {})), std::vector<std::string>(want.begin(), want.begin() + 26));
}

TEST_F(AgentHomesTest, PluginRootsKeepTheRegistrysOrderAndItsFirstThousand) {
  // Keys run against the alphabet, so a sorted reading would start at the last entry.
  std::string registry = R"({"plugins":{)";
  // Runs to 1000 inclusive, which makes 1001 entries, one more than the cap; the keys fall from
  // "k10000" to "k9000".
  for (int i = 0; i <= 1000; ++i) {
    if (i > 0) registry += ",";
    registry += "\"k" + std::to_string(10000 - i) + R"(":[{"installPath":"/opt/q)" + std::to_string(i) + "\"}]";
  }
  registry += "}}";
  testing::write_file(fs::path(homes.claude) / "plugins/installed_plugins.json", registry);
  std::vector<std::string> plugins;
  for (const auto& r : skill_roots(homes, {})) {
    if (r.path.starts_with("/opt/")) plugins.push_back(r.path);
  }
  ASSERT_EQ(plugins.size(), 1000u);
  EXPECT_EQ(plugins.front(), "/opt/q0");
  // The second place is the telling one: as text "k10000" sorts before "k9000", so a sorted
  // reading would also begin with q0 but go on with q1000.
  EXPECT_EQ(plugins[1], "/opt/q1");
  EXPECT_EQ(plugins.back(), "/opt/q999");
}

TEST_F(AgentHomesTest, RepoDirs) {
  fs::create_directories(tmp / "repo/.git");
  fs::create_directories(tmp / "repo/one/two/three");
  fs::create_directories(tmp / "wt/inner");
  // A ".git" that is a file must end the walk as well.
  testing::write_file(tmp / "wt/.git", "gitdir: /elsewhere\n");
  fs::create_directories(tmp / "loose");
  testing::write_file(tmp / "file.txt", "x");
  // The link is resolved before the walk, so the parents are those of "repo/one", not those of the
  // link.
  fs::create_directory_symlink(tmp / "repo/one", tmp / "via-link");
  const std::string t = fs::canonical(tmp.path()).string();
  const struct {
    std::string folder;
    std::vector<std::string> want;
  } cases[] = {
      {(tmp / "repo/one/two/three").string(), {t + "/repo/one/two/three", t + "/repo/one/two", t + "/repo/one", t + "/repo"}},
      {(tmp / "via-link").string(), {t + "/repo/one", t + "/repo"}},
      {(tmp / "wt/inner").string(), {t + "/wt/inner", t + "/wt"}},
      {(tmp / "repo").string(), {t + "/repo"}},
      {(tmp / "file.txt").string(), {}},
      {(tmp / "missing").string(), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(repo_dirs(c.folder), c.want);
  }
  // Outside any repository the folder stands alone (the temporary folder is in none).
  EXPECT_EQ(repo_dirs((tmp / "loose").string()).front(), t + "/loose");
}

TEST_F(AgentHomesTest, WritableUnderRoots) {
  fs::create_directories(fs::path(homes.codex) / "skills/.system/x");
  fs::create_directories(fs::path(homes.claude) / "skills/mine");
  // Roots are plain texts here; the overload taking them resolves them anew on each call below.
  const auto roots = skill_roots(homes, {});
  const std::string codex = fs::canonical(homes.codex).string();
  const std::string claude = fs::canonical(homes.claude).string();
  // Lies inside the writable "skills" and the read-only ".system" at once; the read-only root
  // wins.
  EXPECT_FALSE(writable_under_roots(codex + "/skills/.system/x/SKILL.md", roots));
  // "skills/mine" was not created in the Codex home: the root has to resolve, the tested path need
  // not exist.
  EXPECT_TRUE(writable_under_roots(codex + "/skills/mine/SKILL.md", roots));
  EXPECT_TRUE(writable_under_roots(claude + "/skills/mine/SKILL.md", roots));
  EXPECT_FALSE(writable_under_roots(claude + "/skills-other/SKILL.md", roots)) << "whole components only";
  // Inside the home but under none of its roots, so not writable.
  EXPECT_FALSE(writable_under_roots(claude + "/CLAUDE.md", roots));
  EXPECT_FALSE(path_within_root(claude + "/x", "relative/root"));
}

}  // namespace
}  // namespace vesk::agents
