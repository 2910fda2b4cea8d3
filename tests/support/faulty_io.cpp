#include "tests/support/faulty_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace rz::test {

FaultyIo::Fault* FaultyIo::match(Call call, const std::string& path, off_t off, size_t n) {
  for (Fault& f : faults) {
    if (f.call != call || f.times == 0) continue;
    if (!path.ends_with(f.file)) continue;
    if (off + off_t(n) <= f.from || (f.to >= 0 && off >= f.to)) continue;
    if (f.times > 0) --f.times;
    return &f;
  }
  return nullptr;
}

int FaultyIo::fail(int err) {
  ++failed;
  errno = err;
  return -1;
}

int FaultyIo::open(const char* path, int flags, mode_t mode) {
  if (flags & (O_WRONLY | O_RDWR | O_CREAT))
    if (Fault* f = match(kOpenWrite, path, 0, 1)) return fail(f->err);
  int fd = posix_io().open(path, flags, mode);
  if (fd >= 0) paths_[fd] = path;
  return fd;
}

int FaultyIo::close(int fd) {
  paths_.erase(fd);
  return posix_io().close(fd);
}

ssize_t FaultyIo::pread(int fd, void* buf, size_t n, off_t off) {
  if (Fault* f = match(kPread, paths_[fd], off, n)) return fail(f->err);
  return posix_io().pread(fd, buf, n, off);
}

ssize_t FaultyIo::pwrite(int fd, const void* buf, size_t n, off_t off) {
  Fault* f = match(kPwrite, paths_[fd], off, n);
  if (!f) return posix_io().pwrite(fd, buf, n, off);
  // A disk that fills up mid-write takes the first bytes, then refuses.
  if (f->half_first && n > 1) {
    f->half_first = false;
    if (f->times >= 0) ++f->times;
    return posix_io().pwrite(fd, buf, n / 2, off);
  }
  return fail(f->err);
}

void* FaultyIo::map(int fd, size_t n, bool writable) {
  auto* base = static_cast<uint8_t*>(posix_io().map(fd, n, writable));
  if (!base) return nullptr;
  // An empty file mapped over a range: every access to it faults.
  const int hole = ::memfd_create("faulty-io-hole", MFD_CLOEXEC);
  const size_t page = size_t(::sysconf(_SC_PAGESIZE));
  for (const Fault& f : faults) {
    if ((f.call != kPread && f.call != kPwrite) || f.times == 0 || !paths_[fd].ends_with(f.file)) continue;
    const size_t from = size_t(f.from) / page * page;
    const size_t to = std::min(n, f.to < 0 ? n : size_t(f.to));
    if (hole < 0 || from >= to) continue;
    const size_t len = (to - from + page - 1) / page * page;
    ::mmap(base + from, len, PROT_READ | (writable ? PROT_WRITE : 0), MAP_SHARED | MAP_FIXED, hole, 0);
  }
  if (hole >= 0) ::close(hole);
  return base;
}

int FaultyIo::fsync(int fd) {
  if (Fault* f = match(kFsync, paths_[fd], 0, 1)) return fail(f->err);
  return posix_io().fsync(fd);
}

int FaultyIo::rename(const char* from, const char* to) {
  if (Fault* f = match(kRename, to, 0, 1)) return fail(f->err);
  return posix_io().rename(from, to);
}

int FaultyIo::rename_noreplace(const char* from, const char* to) {
  if (Fault* f = match(kRename, to, 0, 1)) return fail(f->err);
  return posix_io().rename_noreplace(from, to);
}

} // namespace rz::test
