// Reference for the full-size benchmark: moves sectors with plain 512-byte
// pwrite/pread, the least any program must do to touch the same bytes.
//
//   pio_ref FILE FIRST_BLOCK BLOCKS WRITE_PASSES READ_PASSES
//
// Creates FILE if needed, runs the passes over blocks FIRST_BLOCK ..
// FIRST_BLOCK + BLOCKS - 1 and prints the seconds taken.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: pio_ref FILE FIRST_BLOCK BLOCKS WRITE_PASSES READ_PASSES\n");
    return 2;
  }
  const long first = std::atol(argv[2]);
  const long blocks = std::atol(argv[3]);
  const int wpasses = std::atoi(argv[4]);
  const int rpasses = std::atoi(argv[5]);
  int fd = open(argv[1], O_RDWR | O_CREAT, 0644);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  unsigned char buf[512];
  static const unsigned char patterns[] = {0x6C, 0xD8, 0x36, 0x1B};
  auto t0 = std::chrono::steady_clock::now();
  for (int p = 0; p < wpasses || p < rpasses; ++p) {
    if (p < wpasses) {
      std::memset(buf, patterns[p % 4], sizeof buf);
      for (long b = first; b < first + blocks; ++b)
        if (pwrite(fd, buf, sizeof buf, b * 512) != (ssize_t)sizeof buf) {
          std::perror("pwrite");
          return 1;
        }
    }
    if (p < rpasses)
      for (long b = first; b < first + blocks; ++b)
        if (pread(fd, buf, sizeof buf, b * 512) != (ssize_t)sizeof buf) {
          std::perror("pread");
          return 1;
        }
  }
  auto t1 = std::chrono::steady_clock::now();
  std::printf("%.3f\n", std::chrono::duration<double>(t1 - t0).count());
  close(fd);
  return 0;
}
