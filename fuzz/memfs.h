// An in-memory file system behind the images' file seam, for the fuzz
// targets: a run makes no host files and leaves nothing behind. A file
// may be longer than the bytes it holds; the rest reads as zeros, so a
// full-size image costs nothing until it is written.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_io.h"

namespace rz::fuzz {

class MemFs final : public FileIo {
 public:
  struct File {
    std::vector<uint8_t> data; // the first bytes; beyond them, zeros
    off_t size = 0;
  };

  // Puts a file in place (replacing any), holding `bytes` and `size` long.
  void put(const std::string& path, std::vector<uint8_t> bytes, off_t size) {
    auto f = std::make_shared<File>();
    f->data = std::move(bytes);
    f->size = std::max<off_t>(size, off_t(f->data.size()));
    files_[path] = f;
  }
  void put(const std::string& path, const std::string& text) {
    put(path, std::vector<uint8_t>(text.begin(), text.end()), off_t(text.size()));
  }
  std::shared_ptr<File> get(const std::string& path) const {
    auto it = files_.find(path);
    return it == files_.end() ? nullptr : it->second;
  }
  void clear() {
    files_.clear();
    fds_.clear();
  }
  size_t open_count() const { return fds_.size(); }

  int open(const char* path, int flags, mode_t) override {
    auto f = get(path);
    if (f && (flags & O_CREAT) && (flags & O_EXCL)) return fail(EEXIST);
    if (!f) {
      if (!(flags & O_CREAT)) return fail(ENOENT);
      f = std::make_shared<File>();
      files_[path] = f;
    }
    if (flags & O_TRUNC) {
      f->data.clear();
      f->size = 0;
    }
    int fd = next_++;
    fds_[fd] = f;
    return fd;
  }
  int close(int fd) override { return fds_.erase(fd) ? 0 : fail(EBADF); }
  ssize_t pread(int fd, void* buf, size_t n, off_t off) override {
    File* f = file(fd);
    if (!f) return fail(EBADF);
    if (off < 0) return fail(EINVAL);
    if (off >= f->size) return 0;
    n = size_t(std::min<off_t>(off_t(n), f->size - off));
    auto* p = static_cast<uint8_t*>(buf);
    std::memset(p, 0, n);
    if (size_t(off) < f->data.size())
      std::memcpy(p, f->data.data() + off, std::min(n, f->data.size() - size_t(off)));
    return ssize_t(n);
  }
  ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) override {
    File* f = file(fd);
    if (!f) return fail(EBADF);
    if (off < 0) return fail(EINVAL);
    if (f->data.size() < size_t(off) + n) f->data.resize(size_t(off) + n, 0);
    std::memcpy(f->data.data() + off, buf, n);
    f->size = std::max<off_t>(f->size, off + off_t(n));
    return ssize_t(n);
  }
  int fstat(int fd, struct stat* st) override {
    File* f = file(fd);
    if (!f) return fail(EBADF);
    std::memset(st, 0, sizeof *st);
    st->st_mode = S_IFREG | 0644;
    st->st_size = f->size;
    st->st_ino = ino_t(reinterpret_cast<uintptr_t>(f));
    return 0;
  }
  int ftruncate(int fd, off_t size) override {
    File* f = file(fd);
    if (!f) return fail(EBADF);
    if (size < 0) return fail(EINVAL);
    if (f->data.size() > size_t(size)) f->data.resize(size_t(size));
    f->size = size;
    return 0;
  }
  int flock(int fd, int) override { return file(fd) ? 0 : fail(EBADF); }
  int fsync(int fd) override { return file(fd) ? 0 : fail(EBADF); }
  int rename(const char* from, const char* to) override {
    auto it = files_.find(from);
    if (it == files_.end()) return fail(ENOENT);
    auto f = it->second;
    files_.erase(it);
    files_[to] = f;
    return 0;
  }
  int rename_noreplace(const char* from, const char* to) override {
    if (get(to)) return fail(EEXIST);
    return rename(from, to);
  }
  int unlink(const char* path) override { return files_.erase(path) ? 0 : fail(ENOENT); }

 private:
  static int fail(int err) {
    errno = err;
    return -1;
  }
  File* file(int fd) {
    auto it = fds_.find(fd);
    return it == fds_.end() ? nullptr : it->second.get();
  }

  std::map<std::string, std::shared_ptr<File>> files_;
  std::map<int, std::shared_ptr<File>> fds_;
  int next_ = 3;
};

} // namespace rz::fuzz
