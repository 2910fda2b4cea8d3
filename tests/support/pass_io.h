// A file-system seam that passes every call to the real one; tests derive
// from it and override what they watch. It maps nothing, so an image's
// every sector goes through pread and pwrite unless a test maps too.
#pragma once

#include "platform/file_io.h"

namespace rz::test {

class PassIo : public FileIo {
 public:
  int open(const char* p, int f, mode_t m) override { return posix_io().open(p, f, m); }
  int close(int fd) override { return posix_io().close(fd); }
  ssize_t pread(int fd, void* b, size_t n, off_t o) override { return posix_io().pread(fd, b, n, o); }
  ssize_t pwrite(int fd, const void* b, size_t n, off_t o) override { return posix_io().pwrite(fd, b, n, o); }
  int fstat(int fd, struct stat* s) override { return posix_io().fstat(fd, s); }
  int ftruncate(int fd, off_t n) override { return posix_io().ftruncate(fd, n); }
  int flock(int fd, int op) override { return posix_io().flock(fd, op); }
  int fsync(int fd) override { return posix_io().fsync(fd); }
  int rename(const char* a, const char* b) override { return posix_io().rename(a, b); }
  int rename_noreplace(const char* a, const char* b) override { return posix_io().rename_noreplace(a, b); }
  int unlink(const char* p) override { return posix_io().unlink(p); }
};

} // namespace rz::test
