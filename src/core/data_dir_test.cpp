/*
 * Checks that the data and cache folders come from the XDG variable when it holds an absolute path
 * and from HOME otherwise, with app.vesk.desktop appended, and that the cache lookup fails with
 * its message when neither is set.
 */
#include "core/data_dir.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "testing/scoped_env.hpp"

namespace vesk::core {
namespace {

TEST(ProgramFolders, FollowTheXdgVariablesElseHome) {
  struct Case {
    const char* what;
    std::optional<std::string> data_home, cache_home, home;
    std::string data, cache;
  };
  const std::vector<Case> cases = {
      {"both set", "/x/data", "/x/cache", "/h", "/x/data/app.vesk.desktop", "/x/cache/app.vesk.desktop"},
      {"unset", std::nullopt, std::nullopt, "/h", "/h/.local/share/app.vesk.desktop", "/h/.cache/app.vesk.desktop"},
      {"relative is ignored", "rel", "", "/h", "/h/.local/share/app.vesk.desktop", "/h/.cache/app.vesk.desktop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScopedEnv data("XDG_DATA_HOME", c.data_home), cache("XDG_CACHE_HOME", c.cache_home),
        home("HOME", c.home);
    // value_or turns an error into a text that matches no expected path, so a failing case is
    // reported and the loop goes on.
    EXPECT_EQ(resolve_data_dir().value_or("failed"), c.data);
    EXPECT_EQ(resolve_cache_dir().value_or("failed"), c.cache);
  }
  testing::ScopedEnv data("XDG_DATA_HOME", std::nullopt), cache("XDG_CACHE_HOME", std::nullopt),
      home("HOME", std::nullopt);
  ASSERT_FALSE(resolve_cache_dir().has_value());
  EXPECT_EQ(resolve_cache_dir().error().text(), "couldn't find the home folder: HOME is not set");
}

}  // namespace
}  // namespace vesk::core
