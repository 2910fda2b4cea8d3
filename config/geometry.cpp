// FAT sizing by iteration: the FAT size sets the data area, whose number
// of allocation units sets the FAT size again, until two passes agree.
#include "config/geometry.h"

#include <algorithm>

namespace rz {

namespace {

// Far beyond any real run: an iteration settles in a handful of passes,
// and the root directory grows by fewer than clsize blocks.
constexpr int kMaxPasses = 1000;

int16_t blocksfor(int32_t bytes) { return static_cast<int16_t>((bytes + 511) / 512); }

} // namespace

GeomResult lugeom(uint16_t ntrks, int16_t dirblks, LuGeom* out) {
  LuGeom g;
  g.nblks = static_cast<uint16_t>(std::min<int32_t>(int32_t{ntrks} * kSecsPerTrk, kMaxBlks));
  g.clsize = 1;
  while (g.nblks / g.clsize >= kMaxClusters) g.clsize = static_cast<int16_t>(g.clsize * 2);
  g.fatblks = 1;
  g.dirblks = dirblks;

  bool held = false;              // the FAT size alternated and is now held
  int32_t last = -1, before = -1; // FAT bytes of the last two passes
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    // The directory only grows, so once too large it stays too large.
    if (g.dirblks > kMaxDirblks) return GeomResult::bigdir;
    const int32_t d = dataarea(g);
    if (d < g.clsize) return GeomResult::noroom;
    if (held) {
      if (d % g.clsize == 0) {
        *out = g;
        return GeomResult::ok;
      }
      ++g.dirblks;
      continue;
    }

    const int32_t f = fatbytes(d / g.clsize);
    g.fatblks = blocksfor(f);
    if (f == last) {
      if (d % g.clsize == 0) {
        *out = g;
        return GeomResult::ok;
      }
      ++g.dirblks; // the directory absorbs blocks short of an allocation unit
    } else if (f == before) {
      // Two byte counts alternate for ever with this directory: hold the
      // larger FAT, which has room for the units of either, and let the
      // directory take up the blocks that do not fill an allocation unit.
      g.fatblks = std::max(blocksfor(f), blocksfor(last));
      held = true;
    }
    before = last;
    last = f;
  }
  return GeomResult::unsettled;
}

} // namespace rz
