// Entry point: wires the emulated hardware and the console to the program.
#include <cstdio>

int main() {
  std::fprintf(stderr, "rivuzaz: not built yet\n");
  return 2;
}
