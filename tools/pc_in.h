// A PC disk brought back in, as export --disk or --pc wrote it and an
// emulator may since have changed it: a raw disk, a fixed VHD (the raw
// disk and its footer) or a dynamic VHD (vhd_dynamic.h). Everything the
// file says of itself is checked before a block is read: a footer whose
// checksum is wrong, a header that points past the file, a block table
// with blocks past the file, over the headers or over each other are
// refused, and nothing read depends on a size the file gives unchecked.
//
//   PcIn in(io);
//   if (std::string e = in.open("pc.vhd"); !e.empty()) ...
//   if (in.blocks() != want) ...
//   if (std::string e = in.load_table(); !e.empty()) ...
//   in.read(b, sector);
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_io.h"

namespace rz {

// A PC disk to import from: a raw image, a fixed VHD or a dynamic one, read block by block.
class PcIn {
 public:
  // What the file holds; open() tells it by the footer.
  enum class Form { raw, fixed_vhd, dynamic_vhd };

  // Reads through io; nothing open until open().
  explicit PcIn(FileIo& io) : io_(io) {}
  ~PcIn();
  PcIn(const PcIn&) = delete;
  PcIn& operator=(const PcIn&) = delete;

  // Opens a regular file (never waiting on a FIFO) and reads its footer
  // and dynamic header if it has them. Empty or "PATH: why".
  std::string open(const std::string& path);
  // A dynamic VHD's block table, read and checked: to be called once the
  // disk's size is known to be right, which bounds it. Empty or "PATH: why".
  std::string load_table();

  // What open() found.
  Form form() const { return form_; }
  // The disk's blocks, from the footer's size or the raw file's.
  int64_t blocks() const { return blocks_; }
  // The open file's device and inode, to tell it from the image's own files.
  std::pair<dev_t, ino_t> identity() const { return id_; }
  // The path open() was given.
  const std::string& path() const { return path_; }
  // Block b (below blocks()) of the disk; 0 or the errno (-1: the file
  // is shorter than it was).
  int read(int64_t b, uint8_t* sector);

 private:
  std::string check_footer(const uint8_t* f);
  std::string check_header(const uint8_t* f);

  FileIo& io_;
  std::string path_;
  int fd_ = -1;
  int64_t file_bytes_ = 0, blocks_ = 0;
  Form form_ = Form::raw;
  std::pair<dev_t, ino_t> id_{};
  // A dynamic VHD's.
  uint64_t header_at_ = 0, table_at_ = 0;
  uint32_t entries_ = 0, block_bytes_ = 0;
  int64_t bitmap_bytes_ = 0;
  std::vector<uint32_t> table_;
  int64_t map_of_ = -1; // the block whose bitmap map_ holds
  std::vector<uint8_t> map_;
};

// "a raw disk", "a fixed VHD", "a dynamic VHD".
const char* form_name(PcIn::Form f);

} // namespace rz
