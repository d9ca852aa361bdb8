#pragma once
// The program's mark (a light V on a green rounded square), painted with cairo: the window icon
// and the tray's picture. Painting it ourselves keeps the SVG loader, and the library behind
// it, out of the process.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

namespace vesk::platform::gtk {

// The mark at `size` x `size` pixels, transparent around the square; owned by the caller.
GdkPixbuf* paint_mark(int size);

// Writes the mark as a PNG file at `path`; false when it cannot.
bool save_mark(const std::string& path, int size);

}  // namespace vesk::platform::gtk
