#include "commands/dosvol.h"

namespace rz {

namespace {
constexpr uint16_t kSecsPerTrk = 17;
} // namespace

uint16_t hiddensecs(const drvdef& d, const ludef& lu) {
  uint32_t trk = static_cast<uint32_t>(d.maxhead + 1) * static_cast<uint16_t>(lu.scyl) + lu.shead;
  return static_cast<uint16_t>(trk * kSecsPerTrk);
}

void mkboot(uint8_t* buf, uint16_t secsize, const drvdef& d, const ludef& lu) {
  BootRecord b;
  b.bytes_per_sector = secsize;
  b.sectors_per_cluster = static_cast<uint8_t>(lu.clsize);
  b.root_entries = static_cast<uint16_t>((secsize / 32) * lu.dirblks);
  b.total_sectors = lu.nblks;
  b.media = mediabyte(lu.mtype);
  b.sectors_per_fat = static_cast<uint16_t>(lu.fatblks);
  b.sectors_per_track = kSecsPerTrk;
  b.heads = static_cast<uint16_t>(d.maxhead + 1);
  b.hidden_sectors = hiddensecs(d, lu);
  encode_boot_record(b, buf, secsize);
}

} // namespace rz
