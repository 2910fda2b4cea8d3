// The MS-DOS structures that INIT writes: the boot record with its BIOS
// parameter block, the first sector of a 12-bit FAT and the volume label
// entry of the root directory. Pure builders over a sector image.
#pragma once

#include <cstdint>

#include "config/state.h"
#include "platform/le.h"

namespace rz {

// Boot record (one sector, multi-byte fields little-endian, every other
// byte zero; there is no boot code):
//
//   Offset  Size  Field
//   0       3     jump to boot code: zero
//   3       8     OEM name and version "Quarn 31", no terminating zero
//   11      2     bytes per sector
//   13      1     sectors per allocation unit (low 8 bits of clsize)
//   14      2     reserved sectors: 1
//   16      1     number of FATs: 2
//   17      2     root directory entries: (secsize / 32) * dirblks
//   19      2     total sectors: nblks
//   21      1     media descriptor: 0xF8 | mtype
//   22      2     sectors per FAT: fatblks
//   24      2     sectors per track: 17
//   26      2     heads: maxhead + 1
//   28      2     hidden sectors in front of the unit, low 16 bits
//   secsize-2  2  signature 0x55 0xAA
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

// Volume label entry (32 bytes at the start of the root directory):
//
//   Offset  Size  Field
//   0       11    label, padded with blanks
//   11      1     attribute 0x08 (volume label)
//   12      10    reserved: zero
//   22      2     time (dostime)
//   24      2     date (dosdate)
//   26      2     first allocation unit: zero
//   28      4     file size: zero
enum : uint16_t {
  kDeName = 0,
  kDeAttr = 11,
  kDeTime = 22,
  kDeDate = 24,
  kDeSize = 32,
};
constexpr uint8_t kAttrLabel = 0x08;
constexpr int kLabelLen = 11;


// The media descriptor byte of media type mtype.
inline uint8_t mediabyte(uint8_t mtype) { return static_cast<uint8_t>(0xF8 | mtype); }

// Sectors of the physical disk in front of the unit, in 16 bits.
uint16_t hiddensecs(const drvdef& d, const ludef& lu);

// Fills the first secsize bytes of buf with the unit's boot record.
void mkboot(uint8_t* buf, uint16_t secsize, const drvdef& d, const ludef& lu);
// Fills the first secsize bytes of buf with the first sector of a FAT.
void mkfat0(uint8_t* buf, uint16_t secsize, uint8_t mtype);
// Builds the label entry at buf (kDeSize bytes, the rest untouched): the
// label is copied up to its end or kLabelLen characters, then blanks.
void mklabel(uint8_t* buf, const char* label, uint16_t time, uint16_t date);

} // namespace rz
