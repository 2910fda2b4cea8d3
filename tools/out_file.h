// A file the tool makes whole or not at all: written under a name nobody
// can predict beside it, created exclusively, flushed, and only then
// renamed into place. Until then OUT is as it was; a temporary left by a
// failure is removed.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/file_io.h"

namespace rz {

class OutFile {
 public:
  // Refuses an existing OUT unless replace is set. nullptr with one line
  // "PATH: why" in *why.
  static std::unique_ptr<OutFile> create(FileIo& io, const std::string& path, bool replace, std::string* why);
  ~OutFile();
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  const std::string& path() const { return path_; }
  // 0 or the errno of the failure.
  int resize(off_t bytes);
  int write(const void* buf, size_t n, off_t off);
  // Flushes the file and renames it to OUT; empty or "PATH: why". An OUT
  // that appeared meanwhile is still refused unless replace is set.
  std::string publish();

 private:
  OutFile(FileIo& io, std::string path, bool replace) : io_(io), path_(std::move(path)), replace_(replace) {}

  FileIo& io_;
  std::string path_, tmp_;
  bool replace_;
  int fd_ = -1;
};

} // namespace rz
