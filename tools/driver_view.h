// A prepared disk as the companion driver presents it: block 0's record
// gives the logical units and the listed sectors, and a listed sector is
// read from its alternate (entry i, from 0, in linear block i + 1).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "emu/disk_image.h"
#include "tools/ast_record.h"

namespace rz {

// A logical unit's blocks on the disk: its volume.
struct UnitSpan {
  int64_t first = 0;  // linear block of its first sector
  int64_t blocks = 0; // the volume's size: tracks x 17, at most 65535
};

// The disk as the driver reads it, from the record in block 0: units and listed blocks.
class DriverView {
 public:
  // The view of the image's block 0; false with *why ("PATH: what") when
  // block 0 holds no record this program writes for the image's geometry.
  static bool load(DiskImage& img, DriverView* view, std::string* why);
  // The same checks on a copy of block 0 of a disk of geometry g; false
  // with *what (without a path).
  static bool decode(const Geometry& g, const uint8_t* block0, DriverView* view, std::string* what);

  // The record as decoded.
  const AstRecord& record() const { return rec_; }
  // How many logical units the record gives.
  int units() const { return rec_.maxlun + 1; }
  // Unit n's blocks, n below units().
  UnitSpan unit(int n) const;
  // Blocks 0 to alternates() are the alternate area (block 0, the record).
  int64_t alternates() const { return altlim_; }
  // The block whose bytes the driver gives for block b.
  int64_t source(int64_t b) const {
    auto it = alt_.find(b);
    return it == alt_.end() ? b : it->second;
  }
  // Whether the table lists block b.
  bool listed(int64_t b) const { return alt_.count(b) != 0; }
  // Every listed block with its alternate, in block order.
  const std::map<int64_t, int64_t>& listed_blocks() const { return alt_; }

 private:
  AstRecord rec_;
  int heads_ = 0;
  int64_t altlim_ = 0;
  std::map<int64_t, int64_t> alt_; // listed block -> its alternate
};

} // namespace rz
