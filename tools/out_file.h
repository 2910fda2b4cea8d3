// A file the image tool writes whole: under a temporary name beside its
// place, flushed, then renamed into place, so that nobody ever sees it
// half written and a failure leaves nothing behind.
//
//   OutFile f(io, "unit0.vol", force, image_files(image));
//   if (std::string e = f.open(); !e.empty()) ...
//   f.write(bytes, n); ...; f.commit();
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/file_io.h"

namespace rz {

// An output written whole or not at all: a temporary beside the path, renamed at commit.
class OutFile {
 public:
  // replace: an existing file at path may be replaced; never one of the
  // `guarded` files (the disk's own), whatever path names them, nor
  // anything but a regular file (see not_replaceable).
  OutFile(FileIo& io, std::string path, bool replace, std::vector<std::string> guarded = {});
  ~OutFile(); // removes the temporary file unless committed
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  // Refuses a guarded path, one not_replaceable refuses, or an existing
  // one unless replace; then makes the temporary file. Empty or "PATH: why".
  std::string open();
  // Appends n bytes. Empty or "PATH: why".
  std::string write(const void* data, size_t n);
  // Writes n bytes at off, and sets the file's size (what is never
  // written reads as zeros and takes no room). 0 or the errno.
  int write_at(const void* data, size_t n, off_t off);
  // Sets the file's size, what is new reading as zeros; 0 or the errno.
  int resize(off_t bytes);
  // Reads back n bytes at off, inside the file's size (what was never
  // written reads as zeros). 0 or the errno (-1: past the end).
  int read_at(void* data, size_t n, off_t off);
  // Flushes the file and renames it into place. Empty or "PATH: why".
  std::string commit();

  // Where commit puts the file.
  const std::string& path() const { return path_; }

 private:
  FileIo& io_;
  std::string path_, tmp_;
  bool replace_;
  std::vector<std::string> guarded_;
  int fd_ = -1;
  off_t size_ = 0;
};

// What an output is never: the image, its description, its track file
// and the copy kept beside it, made or not.
std::vector<std::string> image_files(const std::string& image);

} // namespace rz
