#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>

namespace rz {
namespace {

class PosixIo final : public FileIo {
 public:
  // A file-size limit (RLIMIT_FSIZE) would end the process with SIGXFSZ
  // at the first write past it; ignored, that write fails with EFBIG and
  // is reported like any other failed write.
  PosixIo() { std::signal(SIGXFSZ, SIG_IGN); }
  int open(const char* path, int flags, mode_t mode) override { return ::open(path, flags | O_CLOEXEC, mode); }
  int close(int fd) override { return ::close(fd); }
  ssize_t pread(int fd, void* buf, size_t n, off_t off) override { return ::pread(fd, buf, n, off); }
  ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) override { return ::pwrite(fd, buf, n, off); }
  int fstat(int fd, struct stat* st) override { return ::fstat(fd, st); }
  int ftruncate(int fd, off_t size) override { return ::ftruncate(fd, size); }
  int flock(int fd, int op) override { return ::flock(fd, op); }
  int fsync(int fd) override { return ::fsync(fd); }
  int rename(const char* from, const char* to) override { return std::rename(from, to); }
  int unlink(const char* path) override { return ::unlink(path); }
};

} // namespace

FileIo& posix_io() {
  static PosixIo io;
  return io;
}

int write_all(FileIo& io, int fd, const void* buf, size_t n, off_t off) {
  auto* p = static_cast<const unsigned char*>(buf);
  while (n > 0) {
    ssize_t r = io.pwrite(fd, p, n, off);
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (r == 0) return EIO; // a write that moves nothing would loop forever
    p += r;
    n -= size_t(r);
    off += r;
  }
  return 0;
}

int read_all(FileIo& io, int fd, void* buf, size_t n, off_t off) {
  auto* p = static_cast<unsigned char*>(buf);
  while (n > 0) {
    ssize_t r = io.pread(fd, p, n, off);
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (r == 0) return -1;
    p += r;
    n -= size_t(r);
    off += r;
  }
  return 0;
}

int create_beside(FileIo& io, const std::string& path, std::string* tmp) {
  std::random_device rd;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char name[24];
    std::snprintf(name, sizeof name, ".tmp%08x%08x", rd(), rd());
    *tmp = path + name;
    int fd = io.open(tmp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

void sync_folder(FileIo& io, const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = io.open(dir.c_str(), O_RDONLY | O_DIRECTORY, 0);
  if (fd >= 0) {
    io.fsync(fd);
    io.close(fd);
  }
}

std::string io_error(const std::string& path, const char* what, int err) {
  return path + ": " + what + ": " + (err < 0 ? "file too short" : std::strerror(err));
}

} // namespace rz
