#include "tools/pc_disk_boot.h"

#include <cstring>

#include "formats/dos_volume.h"
#include "emu/disk_defs.h"
#include "platform/le.h"

namespace rz {
namespace {

constexpr int kSignature = 510;
constexpr uint8_t kNoName[] = "NO NAME    ", kFat12[] = "FAT12   ";
static_assert(kBrCode + sizeof kGiveBackBoot <= kSignature);

void put_extended_fields(uint8_t* sector, int64_t start, const uint8_t* label) {
  sector[0] = 0xEB;
  sector[1] = uint8_t(kBrCode - 2); // a short jump counts from the byte after it
  sector[2] = 0x90;
  w32l(sector + kBrTotal32, 0); // the 16-bit total holds INIT's volumes, of 65535 blocks at most
  sector[kBrDrive] = kFirstHardDisk;
  sector[kBrDrive + 1] = 0;
  sector[kBrExtSig] = kExtBootSig;
  w32l(sector + kBrSerial, uint32_t(start));
  std::memcpy(sector + kBrLabel, label ? label : kNoName, kLabelLen);
  std::memcpy(sector + kBrFsType, kFat12, 8);
  std::memcpy(sector + kBrCode, kGiveBackBoot, sizeof kGiveBackBoot);
}

// The start in all 32 bits. MS-DOS 3.31 and mtools take those only from a
// record whose 16-bit total is 0, so a start past 16 bits moves the total
// to the 32-bit field.
void put_hidden32(uint8_t* sector, int64_t start) {
  w32l(sector + kBrHidden32, uint32_t(start));
  if (start > 0xFFFF && r16l(sector + kBrTotal) != 0) {
    w32l(sector + kBrTotal32, r16l(sector + kBrTotal));
    w16l(sector + kBrTotal, 0);
  }
}

} // namespace

int boot_jump_target(const uint8_t* sector) {
  if (sector[0] == 0xEB) return 2 + sector[1];
  if (sector[0] == 0xE9) return (3 + r16l(sector + 1)) & 0xFFFF;
  return -1;
}

bool fit_boot_record(uint8_t* sector, int64_t start, const uint8_t* label) {
  if (sector[kSignature] != 0x55 || sector[kSignature + 1] != 0xAA || r16l(sector + kBrBps) != kSectorSize)
    return false;
  const int jump = boot_jump_target(sector);
  if (jump < 0) put_extended_fields(sector, start, label);
  if (jump < 0 || jump >= kBrDrive) {
    put_hidden32(sector, start);
  } else if (jump >= kBrTotal32) {
    w32l(sector + kBrHidden32, uint32_t(start));
  } else {
    w16l(sector + kBrHidden32, uint16_t(start)); // MS-DOS 3.3's field: all the room there is
  }
  return true;
}

} // namespace rz
