#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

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
  int fdatasync(int fd) override { return ::fdatasync(fd); }
  int fdatasync_range(int fd, off_t off, size_t n) override {
    // No call makes only a part of a file durable; msync of a shared
    // mapping of the part does, as fdatasync does the whole (the mapping
    // only names the pages, and is gone again at once). The kernel syncs
    // a shared mapping only of a file open for writing: any other gets
    // the whole fdatasync.
    if (n == 0) return 0;
    const int mode = ::fcntl(fd, F_GETFL);
    if (mode < 0 || (mode & O_ACCMODE) == O_RDONLY) return ::fdatasync(fd);
    const off_t start = off - off % off_t(::sysconf(_SC_PAGESIZE));
    const size_t len = size_t(off - start) + n;
    void* at = ::mmap(nullptr, len, PROT_READ, MAP_SHARED, fd, start);
    if (at == MAP_FAILED) return ::fdatasync(fd);
    const int rc = ::msync(at, len, MS_SYNC);
    const int err = errno;
    ::munmap(at, len);
    errno = err;
    return rc;
  }
  int rename(const char* from, const char* to) override { return std::rename(from, to); }
  int rename_noreplace(const char* from, const char* to) override {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without the flag: a second link never replaces a file.
    if (::link(from, to) < 0) return -1;
    ::unlink(from);
    return 0;
  }
  int unlink(const char* path) override { return ::unlink(path); }
  void* map(int fd, size_t n, bool writable) override {
    void* p = ::mmap(nullptr, n, PROT_READ | (writable ? PROT_WRITE : 0), MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : p;
  }
  void unmap(void* at, size_t n) override { ::munmap(at, n); }
};

constexpr const char* kTempMark = ".tmp-";
constexpr size_t kTempDigits = 16;

// path.tmp-, then 64 random bits in hexadecimal.
std::string temporary_name(const std::string& path) {
  static std::random_device random;
  uint64_t bits = uint64_t(random()) << 32 | random();
  char hex[kTempDigits + 1];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bits));
  return path + kTempMark + hex;
}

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
  // A name someone guessed and planted makes this try another one, not
  // write through it.
  for (int attempt = 0; attempt < 8; ++attempt) {
    *tmp = temporary_name(path);
    int fd = io.open(tmp->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Best effort: a folder that cannot be flushed still holds the rename.
void sync_folder(FileIo& io, const std::string& path) {
  std::string dir = std::filesystem::path(path).parent_path().string();
  int fd = io.open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return;
  io.fsync(fd);
  io.close(fd);
}

int lock_image(FileIo& io, int fd, int op) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(kLockWaitMs);
  for (;;) {
    if (io.flock(fd, op | LOCK_NB) == 0) return 0;
    const int err = errno;
    if (err != EWOULDBLOCK || Clock::now() >= until) return err;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void unlock_image(FileIo& io, int fd) { io.flock(fd, LOCK_UN); }

std::string io_error(const std::string& path, const char* what, int err) {
  return path + ": " + what + ": " + (err < 0 ? "file too short" : std::strerror(err));
}

FileReadBuf::int_type FileReadBuf::underflow() {
  ssize_t r;
  while ((r = io_.pread(fd_, buf_, sizeof buf_, next_)) < 0 && errno == EINTR) {
  }
  if (r < 0) err_ = errno;
  if (r <= 0) return traits_type::eof();
  setg(buf_, buf_, buf_ + r);
  next_ += r;
  return traits_type::to_int_type(buf_[0]);
}

FileReadBuf::pos_type FileReadBuf::seekpos(pos_type pos, std::ios_base::openmode) {
  next_ = off_t(pos);
  setg(buf_, buf_, buf_);
  return pos;
}

namespace {

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

} // namespace

std::string not_replaceable(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) < 0 || S_ISREG(st.st_mode)) return {};
  // A link is replaced, never written through; but one to a device or a
  // FIFO names that, which the user meant to write.
  if (S_ISLNK(st.st_mode) && (::stat(path.c_str(), &st) < 0 || S_ISREG(st.st_mode))) return {};
  return path + ": " + kind_of(st.st_mode) + ", not a regular file";
}

int open_regular(FileIo& io, const std::string& path, int flags, std::string* error) {
  // O_NONBLOCK makes the open of a FIFO return at once; on a regular file
  // it changes nothing.
  int fd = io.open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY, 0);
  struct stat st{};
  if (fd < 0) {
    const int err = errno;
    error->clear();
    if (err == ENOENT) return -1;
    // A folder opened for writing or a socket fails here: say what it is.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      *error = path + ": " + kind_of(st.st_mode) + ", not a regular file";
    else
      *error = io_error(path, "cannot open", err);
    return -1;
  }
  if (io.fstat(fd, &st) < 0)
    *error = io_error(path, "cannot read", errno);
  else if (!S_ISREG(st.st_mode))
    *error = path + ": " + kind_of(st.st_mode) + ", not a regular file";
  else
    return fd;
  io.close(fd);
  return -1;
}

std::string write_file_atomically(FileIo& io, const std::string& path, const std::function<int(int fd)>& fill,
                                  IfExists if_exists) {
  if (std::string e = not_replaceable(path); !e.empty()) return e;
  std::string tmp;
  int fd = create_beside(io, path, &tmp);
  if (fd < 0) return io_error(path, "cannot create", errno);
  int err = fill(fd);
  if (!err && io.fsync(fd) < 0) err = errno;
  if (io.close(fd) < 0 && !err) err = errno;
  if (!err) {
    const int r = if_exists == IfExists::replace ? io.rename(tmp.c_str(), path.c_str())
                                                 : io.rename_noreplace(tmp.c_str(), path.c_str());
    if (r < 0) err = errno;
  }
  if (err) {
    io.unlink(tmp.c_str());
    return io_error(path, if_exists == IfExists::fail || err == EEXIST ? "cannot create" : "cannot write", err);
  }
  sync_folder(io, path);
  return {};
}

std::string write_file_atomically(FileIo& io, const std::string& path, std::string_view bytes, IfExists if_exists) {
  return write_file_atomically(
      io, path, [&](int fd) { return write_all(io, fd, bytes.data(), bytes.size(), 0); }, if_exists);
}

std::vector<std::string> leftover_temporaries(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path p(path);
  const std::string stem = p.filename().string() + kTempMark;
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(p.parent_path().empty() ? fs::path(".") : p.parent_path(), ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() == stem.size() + kTempDigits && name.starts_with(stem) &&
        name.find_first_not_of("0123456789abcdef", stem.size()) == std::string::npos)
      found.push_back(e.path().string());
  }
  return found;
}

} // namespace rz
