// The MS-DOS structures of a volume that INIT writes and the image tool
// reads: the boot record with its BIOS parameter block, the first sector
// of a 12-bit FAT and the volume label entry of the root directory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rz {

// Boot record (one sector, multi-byte fields little-endian, every other
// byte zero; there is no boot code):
//
//   Offset  Length  Description
//   0       3       jump to boot code: zero
//   3       8       OEM name and version "Quarn 31", no terminating zero
//   11      2       bytes per sector
//   13      1       sectors per allocation unit
//   14      2       reserved sectors: 1
//   16      1       number of FATs: 2
//   17      2       root directory entries
//   19      2       total sectors
//   21      1       media descriptor: 0xF8 | media type
//   22      2       sectors per FAT
//   24      2       sectors per track: 17
//   26      2       heads
//   28      2       hidden sectors in front of the volume, low 16 bits
//   size-2  2       signature 0x55 0xAA
// The offsets of the boot record's fields.
enum : uint16_t {
  kBrOem = 3,
  kBrBps = 11,
  kBrSpc = 13,
  kBrRes = 14,
  kBrNfats = 16,
  kBrRootEnt = 17,
  kBrTotal = 19,
  kBrMedia = 21,
  kBrSpf = 22,
  kBrSpt = 24,
  kBrHeads = 26,
  kBrHidden = 28,
};

// The fields of a boot record's parameter block.
struct BootRecord { // each field as the table above has it
  uint16_t bytes_per_sector = 512;
  uint8_t sectors_per_cluster = 0;
  uint16_t reserved_sectors = 1;
  uint8_t fats = 2;
  uint16_t root_entries = 0;
  uint16_t total_sectors = 0;
  uint8_t media = 0;
  uint16_t sectors_per_fat = 0;
  uint16_t sectors_per_track = 17;
  uint16_t heads = 0;
  uint16_t hidden_sectors = 0;
  // Equal in every field.
  bool operator==(const BootRecord&) const = default;
};

// Fills the first `size` bytes of buf with the boot record of b: the
// OEM name, the parameter block and the signature, zero elsewhere.
void encode_boot_record(const BootRecord& b, uint8_t* buf, size_t size);
// The parameter block of a sector of `size` bytes; false when it does not
// end with the signature.
bool decode_boot_record(const uint8_t* sector, size_t size, BootRecord* b);

// Volume label entry (32 bytes at the start of the root directory):
//
//   Offset  Length  Description
//   0       11      label, padded with blanks
//   11      1       attribute 0x08 (volume label)
//   12      10      reserved: zero
//   22      2       time (dostime)
//   24      2       date (dosdate)
//   26      2       first allocation unit: zero
//   28      4       file size: zero
// The offsets of the label entry's fields, and its size.
enum : uint16_t {
  kDeName = 0,
  kDeAttr = 11,
  kDeTime = 22,
  kDeDate = 24,
  kDeSize = 32,
};
constexpr uint8_t kAttrLabel = 0x08; // attribute bit of a volume label
constexpr int kLabelLen = 11;        // characters of a label

// The media descriptor of media type 0..3.
inline uint8_t mediabyte(uint8_t mtype) { return static_cast<uint8_t>(0xF8 | mtype); }

// Fills the first secsize bytes of buf with the first sector of a FAT.
void mkfat0(uint8_t* buf, uint16_t secsize, uint8_t mtype);
// Builds the label entry at buf (kDeSize bytes, the rest untouched): the
// label is copied up to its end or kLabelLen characters, then blanks.
void mklabel(uint8_t* buf, const char* label, uint16_t time, uint16_t date);

} // namespace rz
