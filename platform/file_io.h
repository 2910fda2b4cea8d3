// The file-system seam of the disk images: every call the images make on
// their files goes through here, so a test can make any of them fail
// (ENOSPC, EROFS, EIO, EINTR) and see what the emulator reports.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace rz {

// POSIX calls with POSIX results: -1 and errno on failure.
class FileIo {
 public:
  virtual ~FileIo() = default;
  virtual int open(const char* path, int flags, mode_t mode) = 0;
  virtual int close(int fd) = 0;
  virtual ssize_t pread(int fd, void* buf, size_t n, off_t off) = 0;
  virtual ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) = 0;
  virtual int fstat(int fd, struct stat* st) = 0;
  virtual int ftruncate(int fd, off_t size) = 0;
  virtual int flock(int fd, int op) = 0;
  virtual int fsync(int fd) = 0;
  virtual int rename(const char* from, const char* to) = 0;
  virtual int unlink(const char* path) = 0;
};

// The real file system.
FileIo& posix_io();

// Writes all n bytes at off, going on after short writes and EINTR.
// 0, or the errno of the failure.
int write_all(FileIo& io, int fd, const void* buf, size_t n, off_t off);
// Reads n bytes at off, going on after short reads and EINTR. 0, the
// errno of the failure, or -1 when the file ends first.
int read_all(FileIo& io, int fd, void* buf, size_t n, off_t off);

// A new file beside `path` (its name and a random suffix) that nobody else
// can have made or pointed elsewhere: created exclusively, never through a
// link, open for writing. The descriptor with its name in *tmp, or -1 and
// errno.
int create_beside(FileIo& io, const std::string& path, std::string* tmp);
// Flushes the folder holding `path`, so that a rename into it lasts.
void sync_folder(FileIo& io, const std::string& path);

// "path: what: strerror(err)".
std::string io_error(const std::string& path, const char* what, int err);

} // namespace rz
