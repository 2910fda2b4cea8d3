#include "commands/dosvol.h"

#include <cstring>

namespace rz {

namespace {
constexpr char kOem[8] = {'Q', 'u', 'a', 'r', 'n', ' ', '3', '1'};
constexpr uint16_t kSecsPerTrk = 17;
} // namespace

uint16_t hiddensecs(const drvdef& d, const ludef& lu) {
  uint32_t trk = static_cast<uint32_t>(d.maxhead + 1) * static_cast<uint16_t>(lu.scyl) + lu.shead;
  return static_cast<uint16_t>(trk * kSecsPerTrk);
}

void mkboot(uint8_t* buf, uint16_t secsize, const drvdef& d, const ludef& lu) {
  std::memset(buf, 0, secsize);
  std::memcpy(buf + kBrOem, kOem, sizeof kOem);
  w16l(buf + kBrBps, secsize);
  buf[kBrSpc] = static_cast<uint8_t>(lu.clsize);
  w16l(buf + kBrRes, 1);
  buf[kBrNfats] = 2;
  w16l(buf + kBrRootEnt, static_cast<uint16_t>((secsize / 32) * lu.dirblks));
  w16l(buf + kBrTotal, lu.nblks);
  buf[kBrMedia] = mediabyte(lu.mtype);
  w16l(buf + kBrSpf, static_cast<uint16_t>(lu.fatblks));
  w16l(buf + kBrSpt, kSecsPerTrk);
  w16l(buf + kBrHeads, static_cast<uint16_t>(d.maxhead + 1));
  w16l(buf + kBrHidden, hiddensecs(d, lu));
  buf[secsize - 2] = 0x55;
  buf[secsize - 1] = 0xAA;
}

void mkfat0(uint8_t* buf, uint16_t secsize, uint8_t mtype) {
  std::memset(buf, 0, secsize);
  // The two reserved entries of a 12-bit FAT.
  buf[0] = mediabyte(mtype);
  buf[1] = 0xFF;
  buf[2] = 0xFF;
}

void mklabel(uint8_t* buf, const char* label, uint16_t time, uint16_t date) {
  std::memset(buf, 0, kDeSize);
  int i = 0;
  for (; i < kLabelLen && label[i] != '\0'; ++i) buf[kDeName + i] = static_cast<uint8_t>(label[i]);
  for (; i < kLabelLen; ++i) buf[kDeName + i] = ' ';
  buf[kDeAttr] = kAttrLabel;
  w16l(buf + kDeTime, time);
  w16l(buf + kDeDate, date);
}

} // namespace rz
