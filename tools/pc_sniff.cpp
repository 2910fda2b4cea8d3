#include "tools/pc_sniff.h"

#include <cstring>

#include "formats/ast_record.h"
#include "platform/le.h"
#include "tools/pc_disk.h"

namespace rz {
namespace {

// Four entries each empty or plausible (boot flag 0 or 0x80, a type, a
// first block past block 0 and some blocks), at least one not empty.
bool partition_table(const uint8_t* s) {
  if (s[510] != 0x55 || s[511] != 0xAA || r16l(s + kRecMagic) == kAstMagic) return false;
  int used = 0;
  for (int k = 0; k < 4; ++k) {
    const uint8_t* e = s + kPartTable + k * kPartEntrySize;
    if (e[4] == 0) continue;
    if ((e[0] != 0 && e[0] != 0x80) || r32l(e + 8) == 0 || r32l(e + 12) == 0) return false;
    ++used;
  }
  return used > 0;
}

} // namespace

std::string pc_disk_kind(const uint8_t* first, const uint8_t* last) {
  if (std::memcmp(last, "conectix", 8) == 0 || std::memcmp(first, "conectix", 8) == 0) return "a VHD";
  if (partition_table(first)) return "a PC disk (block 0 holds a partition table, not a bad-sector table record)";
  return {};
}

} // namespace rz
