// rivuzaz-disk: create and inspect emulated disk images.
#include <cstdio>

int main() {
  std::fprintf(stderr, "rivuzaz-disk: not built yet\n");
  return 2;
}
