#include "tools/out_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace rz {
namespace {

std::string folder(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Renames without replacing: atomic where the file system can, else by a
// hard link, which fails as well on an existing name.
int rename_new(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (::link(from, to) != 0) return -1;
  ::unlink(from);
  return 0;
}

} // namespace

std::unique_ptr<OutFile> OutFile::create(FileIo& io, const std::string& path, bool replace, std::string* why) {
  struct stat st{};
  if (!replace && ::lstat(path.c_str(), &st) == 0) {
    *why = path + ": already exists";
    return nullptr;
  }
  std::unique_ptr<OutFile> f(new OutFile(io, path, replace));
  std::random_device rd;
  for (int attempt = 0; attempt < 16 && f->fd_ < 0; ++attempt) {
    char name[24];
    std::snprintf(name, sizeof name, ".tmp%08x%08x", rd(), rd());
    f->tmp_ = path + name;
    f->fd_ = io.open(f->tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (f->fd_ < 0 && errno != EEXIST) break;
  }
  if (f->fd_ < 0) {
    *why = io_error(path, "cannot create", errno);
    f->tmp_.clear();
    return nullptr;
  }
  return f;
}

OutFile::~OutFile() {
  if (fd_ >= 0) io_.close(fd_);
  if (!tmp_.empty()) io_.unlink(tmp_.c_str());
}

int OutFile::resize(off_t bytes) { return io_.ftruncate(fd_, bytes) < 0 ? errno : 0; }

int OutFile::write(const void* buf, size_t n, off_t off) { return write_all(io_, fd_, buf, n, off); }

std::string OutFile::publish() {
  int err = io_.fsync(fd_) < 0 ? errno : 0;
  if (io_.close(fd_) < 0 && !err) err = errno;
  fd_ = -1;
  if (err) return io_error(path_, "cannot write", err);
  if (replace_ ? io_.rename(tmp_.c_str(), path_.c_str()) < 0 : rename_new(tmp_.c_str(), path_.c_str()) < 0) {
    if (errno == EEXIST) return path_ + ": already exists";
    return io_error(path_, "cannot write", errno);
  }
  tmp_.clear();
  // The rename itself lasts once its folder is flushed.
  int dir = io_.open(folder(path_).c_str(), O_RDONLY | O_DIRECTORY, 0);
  if (dir >= 0) {
    io_.fsync(dir);
    io_.close(dir);
  }
  return {};
}

} // namespace rz
