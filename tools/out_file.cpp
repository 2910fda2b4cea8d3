#include "tools/out_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "emu/disk_image.h"
#include "emu/keep_file.h"

namespace rz {
namespace {

// The same file (through a link or a second name), or for a file not
// made yet the same name once links and dots are resolved.
bool same_file(const std::string& a, const std::string& b) {
  struct stat sa{}, sb{};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  std::error_code ea, eb;
  const auto ca = std::filesystem::weakly_canonical(a, ea), cb = std::filesystem::weakly_canonical(b, eb);
  return !ea && !eb && ca == cb;
}

} // namespace

std::vector<std::string> image_files(const std::string& image) {
  return {image, sidecar_path(image), track_path(image), keep_path(image)};
}

OutFile::OutFile(FileIo& io, std::string path, bool replace, std::vector<std::string> guarded)
    : io_(io), path_(std::move(path)), replace_(replace), guarded_(std::move(guarded)) {}

OutFile::~OutFile() {
  if (fd_ >= 0) io_.close(fd_);
  if (!tmp_.empty()) io_.unlink(tmp_.c_str());
}

std::string OutFile::open() {
  // Before "already exists": --force would not help.
  for (const std::string& g : guarded_)
    if (same_file(path_, g)) return path_ + ": is " + g + ", one of the disk image's own files";
  if (std::string e = not_replaceable(path_); !e.empty()) return e;
  struct stat st{};
  if (!replace_ && ::lstat(path_.c_str(), &st) == 0) return path_ + ": already exists (--force replaces it)";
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

int OutFile::read_at(void* data, size_t n, off_t off) { return read_all(io_, fd_, data, n, off); }

int OutFile::resize(off_t bytes) { return io_.ftruncate(fd_, bytes) < 0 ? errno : 0; }

std::string OutFile::commit() {
  int err = io_.fsync(fd_) < 0 ? errno : 0;
  if (io_.close(fd_) < 0 && !err) err = errno;
  fd_ = -1;
  if (err) return io_error(path_, "cannot write", err);
  if (replace_) {
    // Again at the end: an export takes a while.
    if (std::string e = not_replaceable(path_); !e.empty()) return e;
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
