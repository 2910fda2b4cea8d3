/*
 * Keeps one copy in a single file beside a disk image, finds it again, sets it aside and removes
 * it. The path is worked out anew from the image's name in each call, so calls share no state but
 * the file itself. A failure comes back as a line of text; reading also returns a number that
 * tells a missing file from a foreign or unreadable one, and the check for a waiting copy rests on
 * it.
 */
#include "emu/keep_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "formats/keep_record.h"

namespace rz {

// Links are resolved first, so an image reached through a symbolic link and by its own name has
// one kept file. If realpath fails, the name is used as given.
std::string keep_path(const std::string& image) {
  std::unique_ptr<char, decltype(&::free)> real(::realpath(image.c_str(), nullptr), &::free);
  return (real ? std::string(real.get()) : image) + ".keep";
}

std::string keep_put(FileIo& io, const std::string& image, const std::vector<uint8_t>& bytes) {
  const std::string path = keep_path(image);
  for (const std::string& tmp : leftover_temporaries(path)) io.unlink(tmp.c_str());
  return write_file_atomically(io, path,
                               std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

int keep_get(FileIo& io, const std::string& image, std::vector<uint8_t>* bytes, std::string* why) {
  const std::string path = keep_path(image);
  // A link, a FIFO, a folder there is not something this program kept.
  struct stat ls{};
  if (::lstat(path.c_str(), &ls) == 0 && !S_ISREG(ls.st_mode)) {
    *why = path + ": not a regular file";
    return 2;
  }
  std::string bad;
  int fd = open_regular(io, path, O_RDONLY | O_NOFOLLOW, &bad);
  if (fd < 0) {
    if (bad.empty()) return 0;
    *why = bad;
    return -1;
  }
  struct stat st{};
  int err = io.fstat(fd, &st) < 0 ? errno : 0;
  int got = 1;
  // The size is checked before the buffer is allocated: 1048576 bytes still pass, one more gives
  // 2.
  if (!err && size_t(st.st_size) > kKeepMaxBytes) {
    *why = path + ": too big to be a kept copy";
    got = 2;
  } else if (!err) {
    bytes->assign(size_t(st.st_size), 0);
    err = read_all(io, fd, bytes->data(), bytes->size(), 0);
  }
  // The errno of a failed fstat or read is already in err, so close cannot overwrite it.
  io.close(fd);
  if (err) {
    *why = io_error(path, "cannot read", err);
    return -1;
  }
  return got;
}

std::string keep_pending(FileIo& io, DiskImage& img) {
  const std::string way = ": holds an interrupted change of the disk; start rivuzaz on it to put that back first";
  std::vector<uint8_t> b;
  std::string why;
  const int got = img.kept(&b, &why);
  if (got < 0) return why;
  if (got > 0) return track_path(img.path()) + way;
  if (keep_get(io, img.path(), &b, &why) != 1) return {};
  // Sealed as the program seals it (formats/keep_record.h).
  if (!keep_sealed(b.data(), b.size())) return {};
  return keep_path(img.path()) + way;
}

std::string keep_save_aside(FileIo& io, const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string at = path;
  // Tries path, then path.1, up to path.98. A dangling link counts as taken, because lstat does
  // not follow it.
  for (int n = 1; n < 100; ++n) {
    struct stat st{};
    if (::lstat(at.c_str(), &st) < 0 && errno == ENOENT) return write_file_atomically(io, at, text, IfExists::fail);
    at = path + "." + std::to_string(n);
  }
  return path + ": too many copies set aside already";
}

std::string keep_drop(FileIo& io, const std::string& image) {
  const std::string path = keep_path(image);
  // Only a file this program could have written there; anything else is
  // not its to remove.
  struct stat st{};
  if (::lstat(path.c_str(), &st) < 0 || !S_ISREG(st.st_mode)) return {};
  if (io.unlink(path.c_str()) < 0 && errno != ENOENT) return io_error(path, "cannot remove", errno);
  return {};
}

} // namespace rz
