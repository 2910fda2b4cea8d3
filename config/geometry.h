// The MS-DOS geometry of one logical unit: blocks, allocation unit, FAT
// size and the final root directory size, from its size in tracks and the
// root directory size asked for.
#pragma once

#include <cstdint>

namespace rz {

constexpr int kSecsPerTrk = 17;       // maxsec + 1 while the file is read
constexpr int32_t kMaxBlks = 65535;   // nblks is 16 bits
constexpr int32_t kMaxClusters = 4080; // a 12-bit FAT's limit that sets clsize
constexpr int16_t kMaxDirblks = 4095; // 4096 blocks of 16 entries wrap the boot record's 16-bit count

// What lugeom computes: the ludef fields of the same names.
struct LuGeom {
  uint16_t nblks = 0;
  int16_t clsize = 0;
  int16_t fatblks = 0;
  int16_t dirblks = 0;
};

// Whether lugeom found a geometry, and why not.
enum class GeomResult {
  ok,
  noroom,  // the data area would not hold one allocation unit
  bigdir,  // the root directory grew past kMaxDirblks
  unsettled, // the iteration did not end (a safety net; never seen)
};

// Computes the geometry of a unit of ntrks tracks (at least 1) whose root
// directory is asked to hold dirblks blocks (at least 1).
GeomResult lugeom(uint16_t ntrks, int16_t dirblks, LuGeom* out);

// The data area left after the boot block, two FATs and the directory.
inline int32_t dataarea(const LuGeom& g) {
  return int32_t{g.nblks} - 2 * int32_t{g.fatblks} - g.dirblks - 1;
}

// FAT bytes for n allocation units: 12 bits each and the two reserved
// entries, rounded up.
inline int32_t fatbytes(int32_t n) {
  const int32_t n3 = 3 * n;
  return n3 / 2 + 3 + (n3 % 2 != 0 ? 1 : 0);
}

} // namespace rz
