/*
 * Samples single pixels of the painted icon at grid points, at two sizes, and loads a saved PNG
 * back from a temporary folder.
 */
#include "platform/gtk/mark.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

namespace vesk::platform::gtk {
namespace {

struct Rgba {
  int r, g, b, a;
};

Rgba at(GdkPixbuf* p, int x, int y) {
  // Rows may be padded, so the step between them is the rowstride, not width times channels.
  const guchar* px = gdk_pixbuf_get_pixels(p) + y * gdk_pixbuf_get_rowstride(p) + x * gdk_pixbuf_get_n_channels(p);
  return {px[0], px[1], px[2], gdk_pixbuf_get_has_alpha(p) ? px[3] : 255};
}

TEST(Mark, ALightVOnAGreenSquareWithClearCorners) {
  for (int size : {64, 128}) {
    GdkPixbuf* mark = paint_mark(size);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(mark), size);
    EXPECT_EQ(gdk_pixbuf_get_height(mark), size);
    // Grid units to pixels: unit 5 is pixel 10 at size 128.
    const auto cell = [size](double unit) { return static_cast<int>(unit * size / 64); };
    EXPECT_EQ(at(mark, 0, 0).a, 0) << "outside the square";
    // Inside the square's box, which starts at 4, but about 18 units from the corner arc's centre
    // at (18, 18), whose radius is 14.
    EXPECT_EQ(at(mark, cell(5), cell(5)).a, 0) << "the rounded corner";
    const Rgba green = at(mark, cell(10), cell(50));
    EXPECT_EQ(green.a, 255);
    EXPECT_NEAR(green.r, 0x2f, 2);
    EXPECT_NEAR(green.g, 0x5d, 2);
    EXPECT_NEAR(green.b, 0x50, 2);
    const Rgba stroke = at(mark, cell(32), cell(44));  // the V's point
    EXPECT_NEAR(stroke.r, 0xf3, 2);
    EXPECT_NEAR(stroke.g, 0xef, 2);
    EXPECT_NEAR(stroke.b, 0xe4, 2);
    g_object_unref(mark);
  }
}

TEST(Mark, SavesAPngTheLoaderReadsBack) {
  namespace fs = std::filesystem;
  // mkdtemp replaces the X's in place, so the string then names the new folder.
  std::string pattern = (fs::temp_directory_path() / "vesk-mark-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string path = pattern + "/icon.png";
  ASSERT_TRUE(save_mark(path, 64));
  GdkPixbuf* back = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(back), 64);
  g_object_unref(back);
  EXPECT_FALSE(save_mark(pattern + "/missing/icon.png", 64));
  fs::remove_all(pattern);
}

}  // namespace
}  // namespace vesk::platform::gtk
