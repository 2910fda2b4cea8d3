// The file-system seam of the disk images: every call the images make on
// their files goes through here, so a test can make any of them fail
// (ENOSPC, EROFS, EIO, EINTR) and see what the emulator reports.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace rz {

// POSIX calls with POSIX results: -1 and errno on failure.
class FileIo {
 public:
  virtual ~FileIo() = default;
  // open(2): the descriptor.
  virtual int open(const char* path, int flags, mode_t mode) = 0;
  // close(2).
  virtual int close(int fd) = 0;
  // pread(2): the bytes read, 0 at the end of the file.
  virtual ssize_t pread(int fd, void* buf, size_t n, off_t off) = 0;
  // pwrite(2): the bytes written, perhaps fewer than n.
  virtual ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) = 0;
  // fstat(2).
  virtual int fstat(int fd, struct stat* st) = 0;
  // ftruncate(2): the file made size bytes long.
  virtual int ftruncate(int fd, off_t size) = 0;
  // flock(2): LOCK_SH, LOCK_EX or LOCK_UN, perhaps with LOCK_NB.
  virtual int flock(int fd, int op) = 0;
  // fsync(2): the file's data and size on stable storage.
  virtual int fsync(int fd) = 0;
  // fdatasync(2): the file's data and size on stable storage, its times
  // perhaps not, which spares a journal commit. A seam without it syncs
  // the whole file.
  virtual int fdatasync(int fd) { return fsync(fd); }
  // fdatasync of the n bytes at off alone (at least: a seam without it
  // syncs the whole file), leaving the rest of the file's unflushed pages
  // to the kernel's writeback.
  virtual int fdatasync_range(int fd, off_t /*off*/, size_t /*n*/) { return fdatasync(fd); }
  // rename(2): replaces a file at `to`.
  virtual int rename(const char* from, const char* to) = 0;
  // A rename that fails with EEXIST instead of replacing a file at `to`.
  virtual int rename_noreplace(const char* from, const char* to) = 0;
  // unlink(2).
  virtual int unlink(const char* path) = 0;
  // A shared mapping of the first n bytes of fd (read-only unless
  // writable), or null when the file is to be reached by pread and pwrite
  // alone (the default).
  virtual void* map(int /*fd*/, size_t /*n*/, bool /*writable*/) { return nullptr; }
  // Ends a mapping that map() gave.
  virtual void unmap(void* /*at*/, size_t /*n*/) {}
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
// link, open for writing and for reading back what was written. The
// descriptor with its name in *tmp, or -1 and errno.
int create_beside(FileIo& io, const std::string& path, std::string* tmp);
// Flushes the folder holding `path`, so that a rename into it lasts.
void sync_folder(FileIo& io, const std::string& path);

// The lock of an open image (flock: LOCK_SH or LOCK_EX): 0, or the errno
// (EWOULDBLOCK: held). A held lock is tried again for up to
// kLockWaitMs: a holder that was killed cannot drop it, and it goes only
// when the kernel lets go of the holder's open file, which can be some
// milliseconds after the holder is reaped. A live holder is refused after
// that wait, any other failure at once.
int lock_image(FileIo& io, int fd, int op);
constexpr int kLockWaitMs = 200; // how long lock_image tries a held lock again
// Drops it before the descriptor is closed. Closing alone drops it only
// with the last reference to the open file, and others can outlive the
// descriptor and even the process: a mapping's, or the kernel's own while
// khugepaged scans the mapped file for huge pages.
void unlock_image(FileIo& io, int fd);

// "path: what: strerror(err)".
std::string io_error(const std::string& path, const char* what, int err);

// Why the file at `path` is not to be replaced by a rename: a FIFO, a
// device, a socket or a folder there (or a link to one), "PATH: a FIFO,
// not a regular file". Empty when nothing is there, or a regular file, or
// a link to one or to nothing (the rename replaces the link itself).
std::string not_replaceable(const std::string& path);

// Opens a file that must be a regular one, never waiting (on a FIFO) nor taking a terminal: the
// descriptor, or -1 with "PATH: why" in *error (left empty when no file is there).
int open_regular(FileIo& io, const std::string& path, int flags, std::string* error);

// A file of the seam read as a stream from its start, which it can seek
// back to; error() is the errno of a read that failed (the stream ended).
class FileReadBuf final : public std::streambuf {
 public:
  // Reads fd through io from offset 0; fd stays the caller's.
  FileReadBuf(FileIo& io, int fd) : io_(io), fd_(fd) {}
  // 0, or the errno of the read that ended the stream.
  int error() const { return err_; }

 protected:
  int_type underflow() override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode) override;

 private:
  FileIo& io_;
  int fd_;
  off_t next_ = 0; // file offset of the bytes after the buffer's
  int err_ = 0;
  char buf_[1 << 16];
};

// What write_file_atomically does when a file is already at the path.
enum class IfExists { replace, fail };

// Writes a whole file or nothing: `fill` (0 or errno) fills a new temporary beside `path`, renamed over it;
// never over what not_replaceable refuses. "" or "PATH: why".
std::string write_file_atomically(FileIo& io, const std::string& path, const std::function<int(int fd)>& fill,
                                  IfExists if_exists = IfExists::replace);
// The same for a file of these bytes.
std::string write_file_atomically(FileIo& io, const std::string& path, std::string_view bytes,
                                  IfExists if_exists = IfExists::replace);
// The temporary files of write_file_atomically for `path` that a killed process left behind.
std::vector<std::string> leftover_temporaries(const std::string& path);

} // namespace rz
