/*
 * Covers the painting decisions as plain functions, then the probe and the environment change that
 * feed on them. The probe runs against a temporary folder, so its result doesn't depend on the
 * machine; the case that uses the real device folder accepts either outcome.
 */
#include "platform/gtk/painting.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/scoped_env.hpp"

namespace vesk::platform::gtk {
namespace {

namespace fs = std::filesystem;

TEST(Painting, ARenderNodeIsWhatCountsAsAGpu) {
  std::string pattern = (fs::temp_directory_path() / "vesk-dri-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dri = pattern;
  EXPECT_FALSE(has_render_node(dri.string())) << "an empty folder";
  // A plain file will do, since the probe looks at names and opens no device.
  std::ofstream(dri / "card0").put('x');
  EXPECT_FALSE(has_render_node(dri.string())) << "a display card alone paints nothing for us";
  std::ofstream(dri / "renderD128").put('x');
  EXPECT_TRUE(has_render_node(dri.string()));
  EXPECT_FALSE(has_render_node((dri / "missing").string()));
  fs::remove_all(dri);
}

TEST(Painting, CpuPaintingOnlyWithoutAGpuAndNeverOverTheUsersOwnChoice) {
  EXPECT_TRUE(wants_cpu_painting(false, false));
  EXPECT_FALSE(wants_cpu_painting(true, false));
  EXPECT_FALSE(wants_cpu_painting(false, true));
  {
    // "0" turns CPU painting off but is still a choice, so it must survive on a machine without a
    // GPU too.
    testing::ScopedEnv own("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "0");
    choose_painting();
    EXPECT_STREQ(std::getenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING"), "0");
  }
  {
    testing::ScopedEnv none("WEBKIT_SKIA_ENABLE_CPU_RENDERING", std::optional<std::string>());
    choose_painting();
    const char* chosen = std::getenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING");
    // With a render node the variable must stay unset; without one it must become "1".
    if (has_render_node()) EXPECT_EQ(chosen, nullptr);
    else EXPECT_STREQ(chosen, "1");
  }
}

TEST(Painting, DamageOnlyCompositingWithoutAGpu) {
  EXPECT_TRUE(wants_damage_compositing(false));
  EXPECT_FALSE(wants_damage_compositing(true));
}

TEST(Painting, AFeatureIsFoundByItsIdentifierOnly) {
  WebKitFeatureList* all = webkit_settings_get_all_features();
  ASSERT_GT(webkit_feature_list_get_length(all), 0u);
  WebKitFeature* first = webkit_feature_list_get(all, 0);
  // Identifiers differ between WebKit releases, so the test borrows one from the running library
  // instead of naming it.
  const std::string name = webkit_feature_get_identifier(first);
  // Compares pointers into the list, so the list must stay alive until the checks are done.
  EXPECT_EQ(find_feature(all, name), first);
  EXPECT_EQ(find_feature(all, name.substr(0, name.size() - 1)), nullptr) << "no prefix match";
  EXPECT_EQ(find_feature(all, "NoSuchFeatureAnywhere"), nullptr);
  EXPECT_EQ(find_feature(all, ""), nullptr);
  webkit_feature_list_unref(all);
}

}  // namespace
}  // namespace vesk::platform::gtk
