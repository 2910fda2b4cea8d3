// A file-system seam over the real one that fails chosen calls, as a full
// disk, a read-only file system or a failing device would.
//
//   FaultyIo io;
//   io.faults = {{FaultyIo::kPwrite, ENOSPC, "disk.img", 40 * kTrackBytes}};
//   s.opt.io = &io;                      // the machine's images use it
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "platform/file_io.h"

namespace rz::test {

class FaultyIo final : public FileIo {
 public:
  enum Call { kOpenWrite, kPread, kPwrite, kFsync, kRename }; // kRename: either kind of rename
  struct Fault {
    Call call;
    int err;                 // the errno the call fails with
    std::string file = "";   // only on a path ending in this; empty: any
    off_t from = 0;          // pread, pwrite: only calls reaching this offset
    off_t to = -1;           // ... and starting before this one (-1: no end)
    int times = -1;          // how many calls fail; -1: every one
    bool half_first = false; // a failing pwrite first writes half its bytes
  };

  int open(const char* path, int flags, mode_t mode) override;
  int close(int fd) override;
  ssize_t pread(int fd, void* buf, size_t n, off_t off) override;
  ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) override;
  int fstat(int fd, struct stat* st) override { return posix_io().fstat(fd, st); }
  int ftruncate(int fd, off_t size) override { return posix_io().ftruncate(fd, size); }
  int flock(int fd, int op) override { return posix_io().flock(fd, op); }
  int fsync(int fd) override;
  int rename(const char* from, const char* to) override;
  int rename_noreplace(const char* from, const char* to) override;
  int unlink(const char* path) override { return posix_io().unlink(path); }
  // The real mapping, where the pages that a pread or pwrite fault reaches
  // give SIGBUS, as a page that cannot be read in or given blocks does:
  // the image then turns to the file calls, which fail as the fault says.
  // Only the faults listed when an image opens reach its mapping: list
  // them before.
  void* map(int fd, size_t n, bool writable) override;
  void unmap(void* at, size_t n) override { posix_io().unmap(at, n); }

  std::vector<Fault> faults;
  int failed = 0; // calls failed so far

 private:
  // The fault acting on this call, or null.
  Fault* match(Call call, const std::string& path, off_t off, size_t n);
  int fail(int err); // counts the failure; -1 with errno set
  std::map<int, std::string> paths_; // open descriptors
};

} // namespace rz::test
