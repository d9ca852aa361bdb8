// vesk-desktop: the desktop program. The Linux shell is built into this entry.
#include <cstdio>

int main() {
  std::fprintf(stderr, "vesk-desktop: the desktop shell isn't built yet; use vesk-invoke.\n");
  return 1;
}
