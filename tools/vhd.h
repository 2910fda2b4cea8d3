// The footer that makes a raw disk a fixed VHD: 512 bytes after the last
// sector. Multi-byte fields are big-endian:
//   Offset Length Description
//   0      8      cookie "conectix"
//   8      4      features: 2 (reserved bit, always set)
//   12     4      file format version 0x00010000
//   16     8      data offset: all ones for a fixed disk
//   24     4      time stamp: seconds since 2000-01-01 00:00:00 UTC
//   28     4      creator application
//   32     4      creator version: major in the high 16 bits, minor low
//   36     4      creator host OS: "Wi2k" (the format knows it and "Mac ")
//   40     8      original size in bytes
//   48     8      current size in bytes
//   56     4      geometry: cylinders (2), heads (1), sectors a track (1)
//   60     4      disk type: 2, fixed
//   64     4      checksum: ones' complement of the sum of the footer's
//                 bytes, taken with this field zero
//   68     16     unique id
//   84     1      saved state: 0
//   85     427    reserved: zero
#pragma once

#include <array>
#include <cstdint>
#include <ctime>

namespace rz {

constexpr int kVhdFooterSize = 512; // the footer ends every VHD file

// Offsets of the footer's fields; multi-byte ones are big-endian.
enum : int {
  kVhdCookie = 0,
  kVhdFeatures = 8,
  kVhdVersion = 12,
  kVhdDataOffset = 16,
  kVhdTime = 24,
  kVhdCreatorApp = 28,
  kVhdCreatorVersion = 32,
  kVhdCreatorOs = 36,
  kVhdOriginalSize = 40,
  kVhdCurrentSize = 48,
  kVhdGeometry = 56,
  kVhdDiskType = 60,
  kVhdChecksum = 64,
  kVhdUniqueId = 68,
  kVhdSavedState = 84,
};

// What a footer says of the disk: its CHS geometry, time and unique id.
struct VhdDisk {
  int cylinders = 0, heads = 0, sectors = 0;
  uint32_t time = 0; // vhd_time()
  std::array<uint8_t, 16> id{};
  // The disk's size, as the footer's current size.
  int64_t bytes() const { return int64_t(cylinders) * heads * sectors * 512; }
};

// Seconds since 2000-01-01 00:00:00 UTC, the footer's epoch.
uint32_t vhd_time(std::time_t unix_time);
// The checksum of a footer, its own field taken as zero.
uint32_t vhd_checksum(const uint8_t* footer);
// Fills kVhdFooterSize bytes with the footer of the disk.
void build_vhd_footer(const VhdDisk& d, uint8_t* footer);
// A random unique id (version 4).
std::array<uint8_t, 16> vhd_random_id();

} // namespace rz
