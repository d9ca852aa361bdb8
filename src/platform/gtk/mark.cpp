/*
 * Draws the icon on an in-memory cairo surface, copies it into a GdkPixbuf and, on request, writes
 * that as a PNG. Coordinates are in grid units, and one scale set before any drawing turns them
 * into pixels, so the corner radius and line width grow with the size.
 */
#include "platform/gtk/mark.hpp"

#include <cairo.h>
#include <gdk/gdk.h>

#include <numbers>

namespace vesk::platform::gtk {

namespace {

// Drawn on a 64-unit grid.
constexpr double kGrid = 64;

// Angles grow clockwise here because y points down, so the arcs run from the top right corner
// round to the top left, and cairo joins each to the next with a straight side.
void rounded_square(cairo_t* cr, double x, double y, double side, double radius) {
  constexpr double kQuarter = std::numbers::pi / 2;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + side - radius, y + radius, radius, -kQuarter, 0);
  cairo_arc(cr, x + side - radius, y + side - radius, radius, 0, kQuarter);
  cairo_arc(cr, x + radius, y + side - radius, radius, kQuarter, 2 * kQuarter);
  cairo_arc(cr, x + radius, y + radius, radius, 2 * kQuarter, 3 * kQuarter);
  cairo_close_path(cr);
}

}  // namespace

GdkPixbuf* paint_mark(int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, size / kGrid, size / kGrid);
  // Centred on the grid: 4 + 56 + 4 = 64.
  rounded_square(cr, 4, 4, 56, 14);
  cairo_set_source_rgb(cr, 0x2f / 255.0, 0x5d / 255.0, 0x50 / 255.0);
  cairo_fill(cr);
  cairo_move_to(cr, 18, 20);
  cairo_line_to(cr, 32, 46);
  cairo_line_to(cr, 46, 20);
  cairo_set_source_rgb(cr, 0xf3 / 255.0, 0xef / 255.0, 0xe4 / 255.0);
  cairo_set_line_width(cr, 7);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  cairo_destroy(cr);
  // The pixels are copied, so the surface can go right after.
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, size, size);
  cairo_surface_destroy(surface);
  return pixbuf;
}

bool save_mark(const std::string& path, int size) {
  GdkPixbuf* mark = paint_mark(size);
  if (mark == nullptr) return false;
  const bool saved = gdk_pixbuf_save(mark, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(mark);
  return saved;
}

}  // namespace vesk::platform::gtk
