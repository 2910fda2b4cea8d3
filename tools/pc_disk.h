// A prepared disk laid out as a standard PC disk, as MS-DOS's FDISK lays
// one out: a master boot record in block 0, logical unit 0 the primary
// DOS partition, every other unit a logical drive of one extended
// partition, each behind its extended boot record. Pure builders.
//
// Partition table of a master or extended boot record: four entries of
// 16 bytes from offset 446, then the signature 0x55 0xAA at 510.
//   Offset Length Description
//   0      1      boot indicator: 0x80 active, 0x00 not
//   1      3      CHS of the first sector: head; sector (bits 0-5) with
//                 cylinder bits 8-9 (bits 6-7); cylinder bits 0-7
//   4      1      type: 0x01 FAT12, 0x05 extended
//   5      3      CHS of the last sector, as above
//   8      4      first sector (LBA), little-endian
//   12     4      sectors, little-endian
// In an extended boot record the first entry is its logical drive, from
// the record's own block; the second links to the next record, from the
// start of the extended partition, and covers that record and its drive.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "emu/disk_defs.h"
#include "tools/driver_view.h"
#include "tools/pc_disk_boot.h" // each volume's own boot record

namespace rz {

constexpr int kPartTable = 446, kPartEntrySize = 16; // the MBR's four entries
constexpr uint8_t kTypeFat12 = 0x01, kTypeExtended = 0x05; // partition types

// One unit's volume on the PC disk.
struct PcPartition {
  int unit = 0;
  int64_t from = 0;   // its first block on the prepared disk
  int64_t start = 0;  // its first block on the PC disk
  int64_t blocks = 0; // the volume's blocks
  int64_t ebr = -1;   // block of its extended boot record; -1: primary
};

// The PC disk a prepared disk's units are copied to.
struct PcLayout {
  int heads = 0;
  int cylinders = 0;              // of the PC disk, at least the prepared disk's
  std::vector<PcPartition> parts; // in unit order; parts[0] the primary
  int64_t ext_start = 0;          // the extended partition, cylinder-aligned;
  int64_t ext_blocks = 0;         // 0 blocks when there is no logical drive
  // Blocks of one cylinder.
  int64_t cylinder_blocks() const { return int64_t(heads) * kSectorsPerTrack; }
  // Blocks of the whole PC disk.
  int64_t blocks() const { return cylinders * cylinder_blocks(); }
};

// Unit 0 stays where it is; the extended partition begins at the first
// cylinder after it, and each logical drive at the first cylinder after
// the drive before it: its record on head 0, its volume from the next
// track. MS-DOS finds a drive from its record's cylinder, so every record
// starts one. When the disk would grow, and starting unit 0 on the track
// after the master boot record (head 1 of cylinder 0, as FDISK does)
// saves cylinders, unit 0 goes there: the copy has the listed sectors in
// place and needs no alternate area. The disk grows only by the whole
// cylinders the last drive still needs.
PcLayout lay_out_pc_disk(const Geometry& g, const std::vector<UnitSpan>& units);

// A partition entry's CHS bytes for block b; a block past cylinder 1023,
// which the ten cylinder bits cannot give, as the disk's last addressable
// sector of cylinder 1023.
std::array<uint8_t, 3> chs_bytes(int64_t b, int heads);

// The master boot record: the partitions, the signature, and boot code
// that gives the BIOS back the boot (INT 18h), as a disk with no active
// partition does.
void build_mbr(const PcLayout& l, uint8_t* sector);
// The extended boot record before logical drive parts[k], k >= 1.
void build_ebr(const PcLayout& l, size_t k, uint8_t* sector);

} // namespace rz
