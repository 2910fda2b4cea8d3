// A dynamic VHD: the footer's copy in its first 512 bytes, the dynamic
// header after it, the block allocation table, then the blocks in use,
// each its sector bitmap (a bit a sector, the first sector in the high
// bit of the first byte; rounded up to whole sectors) and its data; the
// footer (vhd.h, disk type 3, data offset 512) last. A table entry is the
// sector where a block's bitmap begins, or all ones for a block never
// written, which reads as zeros.
//
// Dynamic header, big-endian:
//   Offset Length Description
//   0      8      cookie "cxsparse"
//   8      8      data offset: all ones (unused)
//   16     8      table offset: the byte where the allocation table begins
//   24     4      header version 0x00010000
//   28     4      max table entries: the disk's blocks
//   32     4      block size in bytes
//   36     4      checksum: ones' complement of the header's byte sum,
//                 taken with this field zero
//   40     16     parent unique id (differencing disks only): zero
//   56     4      parent time stamp: zero
//   60     4      reserved: zero
//   64     512    parent name: zero
//   576    192    eight parent locators of 24 bytes: zero
//   768    256    reserved: zero
#pragma once

#include <cstdint>
#include <string>

#include "tools/out_file.h"
#include "tools/vhd.h"

namespace rz {

constexpr int kVhdHeaderSize = 1024; // the dynamic header after the footer's copy
constexpr uint32_t kVhdBlockBytes = 2 << 20; // the size Virtual PC and Hyper-V make
constexpr uint32_t kVhdUnused = 0xFFFFFFFF; // a block table entry of a block never written
constexpr int kVhdFixed = 2, kVhdDynamic = 3, kVhdDifferencing = 4; // the footer's disk types

// Offsets of the dynamic header's fields, big-endian.
enum : int {
  kDynCookie = 0,
  kDynDataOffset = 8,
  kDynTableOffset = 16,
  kDynVersion = 24,
  kDynMaxEntries = 28,
  kDynBlockSize = 32,
  kDynChecksum = 36,
};

// The checksum of a dynamic header, its own field taken as zero.
uint32_t vhd_header_checksum(const uint8_t* header);
// Fills kVhdHeaderSize bytes with the header of a disk of `entries`
// blocks of `block_bytes` whose table begins at byte table_offset.
void build_dynamic_header(uint32_t entries, uint32_t block_bytes, uint64_t table_offset, uint8_t* header);
// The footer of d as a dynamic disk's.
void build_dynamic_footer(const VhdDisk& d, uint8_t* footer);
// Bytes of a block's sector bitmap: a bit a sector, in whole sectors.
int64_t vhd_bitmap_bytes(uint32_t block_bytes);

// Writes to `out` the dynamic VHD of the raw disk d.bytes() long that
// `raw` holds, leaving out every block of zeros. Empty or "PATH: why".
std::string write_dynamic_vhd(OutFile& raw, const VhdDisk& d, OutFile& out);

} // namespace rz
