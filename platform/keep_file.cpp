#include "platform/keep_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace rz {

std::string keep_path(const std::string& image) { return image + ".keep"; }

std::string keep_put(FileIo& io, const std::string& image, const std::vector<uint8_t>& bytes) {
  const std::string path = keep_path(image);
  std::string tmp;
  int fd = create_beside(io, path, &tmp);
  if (fd < 0) return io_error(path, "cannot create", errno);
  int err = write_all(io, fd, bytes.data(), bytes.size(), 0);
  if (!err && io.fsync(fd) < 0) err = errno;
  if (io.close(fd) < 0 && !err) err = errno;
  if (!err && io.rename(tmp.c_str(), path.c_str()) < 0) err = errno;
  if (err) {
    io.unlink(tmp.c_str());
    return io_error(path, "cannot write", err);
  }
  sync_folder(io, path);
  return {};
}

int keep_get(FileIo& io, const std::string& image, std::vector<uint8_t>* bytes, std::string* why) {
  const std::string path = keep_path(image);
  // Without blocking and without following a link: a FIFO or a device
  // there is refused, not waited on.
  int fd = io.open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW, 0);
  if (fd < 0) {
    if (errno == ENOENT) return 0;
    *why = io_error(path, "cannot open", errno);
    return -1;
  }
  struct stat st{};
  std::string bad;
  int err = io.fstat(fd, &st) < 0 ? errno : 0;
  if (!err && !S_ISREG(st.st_mode)) {
    bad = path + ": not a regular file";
  } else if (!err && size_t(st.st_size) > kKeepMaxBytes) {
    bad = path + ": too big to be a kept file";
  } else if (!err) {
    bytes->assign(size_t(st.st_size), 0);
    err = read_all(io, fd, bytes->data(), bytes->size(), 0);
  }
  io.close(fd);
  if (err) bad = io_error(path, "cannot read", err);
  if (bad.empty()) return 1;
  *why = bad;
  return -1;
}

std::string keep_drop(FileIo& io, const std::string& image) {
  const std::string path = keep_path(image);
  if (io.unlink(path.c_str()) < 0 && errno != ENOENT) return io_error(path, "cannot remove", errno);
  return {};
}

} // namespace rz
