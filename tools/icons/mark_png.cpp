// vesk-mark-png SIZE FILE: writes the program's mark as a SIZE x SIZE PNG, so the installed icons
// are the very picture the window and the tray show.
#include <cstdio>
#include <cstdlib>

#include "platform/gtk/mark.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vesk-mark-png SIZE FILE\n");
    return 2;
  }
  const int size = std::atoi(argv[1]);
  if (size < 1 || size > 4096) {
    std::fprintf(stderr, "vesk-mark-png: size must be 1..4096\n");
    return 2;
  }
  if (!vesk::platform::gtk::save_mark(argv[2], size)) {
    std::fprintf(stderr, "vesk-mark-png: couldn't write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
