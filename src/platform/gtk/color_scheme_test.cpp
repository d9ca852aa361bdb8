/*
 * Checks that 1 means dark and 2 light, while 0 and 7 give no preference.
 */
#include "platform/gtk/color_scheme.hpp"

#include <gtest/gtest.h>

namespace vesk::platform::gtk {
namespace {

TEST(ColorScheme, OnlyAStatedPreferenceOverridesTheTheme) {
  EXPECT_EQ(prefers_dark(0), std::nullopt);
  EXPECT_EQ(prefers_dark(1), true);
  EXPECT_EQ(prefers_dark(2), false);
  EXPECT_EQ(prefers_dark(7), std::nullopt);
}

}  // namespace
}  // namespace vesk::platform::gtk
