// The interleave table: the order in which a track's format lays its
// sector IDs from the index, one entry per slot, sent with the format
// command as (flag, sector) byte pairs:
//
//   Offset Length Description
//   2 * k  1      slot k's flag: 0x00 good, 0x80 bad block
//   2 * k + 1  1  slot k's sector number
#pragma once

#include <cstdint>

namespace rz {

// One entry of the interleave table sent with the format command.
struct ilvent {
  uint8_t flag = 0; // 0x00 good, 0x80 bad
  uint8_t sec = 0;  // sector number
};

// Fills tab[0..n-1] for a track of n sectors and the factor f (1..n),
// every flag good.
void mkilv(ilvent* tab, int n, int16_t f);

} // namespace rz
