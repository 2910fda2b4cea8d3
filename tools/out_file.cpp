#include "tools/out_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace rz {
namespace {

} // namespace

OutFile::OutFile(FileIo& io, std::string path, bool replace, std::vector<std::string> guarded)
    : io_(io), path_(std::move(path)), replace_(replace), guarded_(std::move(guarded)) {}

OutFile::~OutFile() {
  if (fd_ >= 0) io_.close(fd_);
  if (!tmp_.empty()) io_.unlink(tmp_.c_str());
}

std::string OutFile::open() {
  struct stat st{};
  if (::lstat(path_.c_str(), &st) == 0) {
    if (!replace_) return path_ + ": already exists (--force replaces it)";
    // stat, not lstat: a link to the image is the image.
    struct stat to{}, g{};
    if (::stat(path_.c_str(), &to) == 0)
      for (const std::string& p : guarded_)
        if (::stat(p.c_str(), &g) == 0 && g.st_dev == to.st_dev && g.st_ino == to.st_ino)
          return path_ + ": is " + p + " itself, which is never replaced";
  }
  fd_ = create_beside(io_, path_, &tmp_);
  if (fd_ < 0) {
    tmp_.clear();
    return io_error(path_, "cannot create", errno);
  }
  return {};
}

std::string OutFile::write(const void* data, size_t n) {
  if (int err = write_all(io_, fd_, data, n, size_)) return io_error(path_, "cannot write", err);
  size_ += off_t(n);
  return {};
}

int OutFile::write_at(const void* data, size_t n, off_t off) { return write_all(io_, fd_, data, n, off); }

int OutFile::resize(off_t bytes) { return io_.ftruncate(fd_, bytes) < 0 ? errno : 0; }

std::string OutFile::commit() {
  int err = io_.fsync(fd_) < 0 ? errno : 0;
  if (io_.close(fd_) < 0 && !err) err = errno;
  fd_ = -1;
  if (err) return io_error(path_, "cannot write", err);
  if (replace_) {
    if (io_.rename(tmp_.c_str(), path_.c_str()) < 0) return io_error(path_, "cannot write", errno);
  } else if (io_.rename_noreplace(tmp_.c_str(), path_.c_str()) < 0) {
    // A file made at path since open() is not replaced either.
    if (errno == EEXIST) return path_ + ": already exists (--force replaces it)";
    return io_error(path_, "cannot write", errno);
  }
  tmp_.clear();
  sync_folder(io_, path_);
  return {};
}

} // namespace rz
