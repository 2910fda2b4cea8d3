// A volume's boot record as the exported PC disk carries it: INIT's
// record (see formats/dos_volume.h) made into the record MS-DOS 4.0 and
// later expect, in the copy only. From offset 28 on:
//   Offset Length Description
//   28     4      hidden sectors: the partition's first sector, 32 bits
//   32     4      total sectors when the 16-bit total at 19 is 0, as it
//                 is for a volume from block 65536 on; else 0
//   36     1      drive number: 0x80, the first hard disk
//   37     1      reserved: 0
//   38     1      extended boot signature 0x29: the next three fields hold
//   39     4      volume serial number
//   43     11     volume label, padded with blanks
//   54     8      file system type "FAT12   "
//   62     -      boot code, reached by the jump EB 3C 90 at offset 0
#pragma once

#include <cstdint>

namespace rz {

// The offsets of the table above.
enum : int {
  kBrHidden32 = 28,
  kBrTotal32 = 32,
  kBrDrive = 36,
  kBrExtSig = 38,
  kBrSerial = 39,
  kBrLabel = 43,
  kBrFsType = 54,
  kBrCode = 62,
};
constexpr uint8_t kExtBootSig = 0x29, kFirstHardDisk = 0x80; // at kBrExtSig and kBrDrive

// INT 18h, then HLT in a loop should the BIOS return: the boot code of
// a disk or volume that gives the boot back.
constexpr uint8_t kGiveBackBoot[] = {0xCD, 0x18, 0xF4, 0xEB, 0xFD};

// The offset a boot record's jump (E9, or EB) lands on; -1 when it
// begins with none.
int boot_jump_target(const uint8_t* sector);

// Makes the boot record of a volume that starts at block `start` one that
// MS-DOS mounts there. A record with no jump (INIT's) gets the fields
// above, `label` (11 bytes, or "NO NAME" when null) and the start as its
// serial, which keeps exports of one disk identical. A record with a
// jump of its own keeps everything but its hidden sectors and total, in
// the fields its jump leaves room for. False, changing nothing,
// when the sector holds no boot record of a 512-byte volume.
bool fit_boot_record(uint8_t* sector, int64_t start, const uint8_t* label = nullptr);

} // namespace rz
