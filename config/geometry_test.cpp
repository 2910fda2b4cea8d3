// The MS-DOS geometry of a logical unit: worked examples, the units whose
// FAT size alternates, refusals, and a sweep over every unit size.
#include "config/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace rz {
namespace {

struct Case {
  uint16_t ntrks;
  int16_t dirblks; // asked for
  uint16_t nblks;
  int16_t clsize, fatblks, final_dirblks;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.ntrks << " tracks, " << c.dirblks << " root blocks"; }

class Examples : public testing::TestWithParam<Case> {};

TEST_P(Examples, GivesTheGeometry) {
  const Case& c = GetParam();
  LuGeom g;
  ASSERT_EQ(lugeom(c.ntrks, c.dirblks, &g), GeomResult::ok);
  EXPECT_EQ(g.nblks, c.nblks);
  EXPECT_EQ(g.clsize, c.clsize);
  EXPECT_EQ(g.fatblks, c.fatblks);
  EXPECT_EQ(g.dirblks, c.final_dirblks);
}

INSTANTIATE_TEST_SUITE_P(Worked, Examples,
                         testing::Values(
                             // The rest of a 306 x 4 disk after one alternate track: the
                             // directory grows from 4 to 6 to fill whole allocation units.
                             Case{1223, 4, 20791, 8, 8, 6},
                             // The same disk split at 600 tracks.
                             Case{600, 4, 10200, 4, 8, 7}, Case{623, 8, 10591, 4, 8, 10},
                             // Small enough for one FAT block; nothing to absorb.
                             Case{20, 2, 340, 1, 1, 2},
                             // 4080 blocks need allocation units of two.
                             Case{240, 1, 4080, 2, 6, 1}, Case{239, 1, 4063, 1, 12, 1}));

// With the directory fixed the FAT byte count alternates between two values
// for ever; the larger FAT is held and the directory grows.
INSTANTIATE_TEST_SUITE_P(Alternating, Examples,
                         testing::Values(Case{101, 1, 1717, 1, 6, 1}, Case{3855, 17, 65535, 32, 7, 48},
                                         Case{10000, 17, 65535, 32, 7, 48}, Case{32767, 17, 65535, 32, 7, 48},
                                         Case{3855, 18, 65535, 32, 7, 48}));

TEST(Alternating, LeavesTheFreeBytesOfItsAllocationUnits) {
  LuGeom g;
  ASSERT_EQ(lugeom(3855, 17, &g), GeomResult::ok);
  EXPECT_EQ(dataarea(g) / g.clsize, 2046);
  EXPECT_EQ(int64_t{dataarea(g)} * 512, 33521664);

  ASSERT_EQ(lugeom(101, 1, &g), GeomResult::ok);
  EXPECT_EQ(dataarea(g) / g.clsize, 1703);
}

TEST(Geometry, WholeDiskOfTenThousandTracksIsCappedAt65535Blocks) {
  LuGeom g;
  ASSERT_EQ(lugeom(10000, 4, &g), GeomResult::ok);
  EXPECT_EQ(g.nblks, 65535);
  EXPECT_EQ(g.clsize, 32);
}

struct Refusal {
  uint16_t ntrks;
  int16_t dirblks;
  GeomResult why;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.ntrks << " tracks, " << c.dirblks << " root blocks"; }

class Refused : public testing::TestWithParam<Refusal> {};

TEST_P(Refused, GivesNoGeometry) {
  const Refusal& c = GetParam();
  LuGeom g;
  g.nblks = 12345; // untouched on refusal
  EXPECT_EQ(lugeom(c.ntrks, c.dirblks, &g), c.why);
  EXPECT_EQ(g.nblks, 12345);
}

INSTANTIATE_TEST_SUITE_P(Table, Refused,
                         testing::Values(
                             // 17 blocks: boot, two FATs and 14 directory blocks leave nothing.
                             Refusal{1, 16, GeomResult::noroom}, Refusal{1, 14, GeomResult::noroom},
                             Refusal{1, 4095, GeomResult::noroom}, Refusal{2, 32, GeomResult::noroom},
                             // An entry count of 4096 x 16 would wrap the boot record's 16 bits.
                             Refusal{3855, 4096, GeomResult::bigdir}, Refusal{3855, 32767, GeomResult::bigdir},
                             // Within the limit as asked, past it once grown to whole units.
                             Refusal{3855, 4095, GeomResult::bigdir}));

TEST(Refused, LastBlockOfDataIsEnough) {
  LuGeom g;
  ASSERT_EQ(lugeom(1, 13, &g), GeomResult::ok); // 17 - 1 - 2 - 13 = 1 block of data
  EXPECT_EQ(dataarea(g), 1);
}

// What is wrong with the geometry of a unit of trks tracks asked for dir
// root blocks, or nothing.
const char* fault(uint16_t trks, int16_t dir) {
  const int32_t blocks = std::min(int32_t{trks} * 17, int32_t{65535});
  LuGeom g;
  const GeomResult r = lugeom(trks, dir, &g);
  if (r == GeomResult::noroom) {
    int32_t cl = 1;
    while (blocks / cl >= 4080) cl *= 2;
    // Refused only when even a one-block FAT leaves no allocation unit.
    return blocks - 2 - dir - 1 < cl ? nullptr : "refused with room for an allocation unit";
  }
  if (r != GeomResult::ok) return "did not end";
  if (g.nblks != blocks) return "wrong block count";
  if (g.clsize < 1 || (g.clsize & (g.clsize - 1)) != 0) return "allocation unit not a power of two";
  if (blocks / g.clsize >= 4080) return "allocation unit too small";
  if (g.clsize > 1 && blocks / (g.clsize / 2) < 4080) return "allocation unit too large";
  if (g.dirblks < dir || g.dirblks - dir >= g.clsize) return "directory grew by a whole allocation unit";
  const int32_t data = blocks - 2 * g.fatblks - g.dirblks - 1;
  if (data < g.clsize) return "no allocation unit";
  if (data % g.clsize != 0) return "data area not whole allocation units";
  if (int32_t{g.fatblks} * 512 * 8 < 12 * (data / g.clsize + 2)) return "FAT too small for its allocation units";
  return nullptr;
}

// Every size a unit can have (all of 3855 tracks and more give 65535
// blocks) with root directories of 1 to 32 blocks: the computation ends,
// refuses only a unit without room for one allocation unit, and otherwise
// leaves whole allocation units with a FAT entry of 12 bits for each.
TEST(Sweep, EveryUnitSizeSettlesWithRoomInItsFat) {
  for (uint16_t trks = 1; trks <= 10000; ++trks)
    for (int16_t dir = 1; dir <= 32; ++dir)
      if (const char* f = fault(trks, dir)) FAIL() << trks << " tracks, " << dir << " root blocks: " << f;
}

// Large directories never run the iteration away either.
TEST(Sweep, LargeDirectoriesEndOrAreRefused) {
  for (uint16_t trks : {1, 20, 101, 240, 1223, 2000, 3855}) {
    for (int16_t dir = 1; dir <= 4200; ++dir) {
      LuGeom g;
      const GeomResult r = lugeom(trks, dir, &g);
      if (r == GeomResult::unsettled) FAIL() << trks << " tracks, " << dir << " root blocks: did not end";
      if (r == GeomResult::ok && (g.dirblks > 4095 || dataarea(g) % g.clsize != 0 || dataarea(g) < g.clsize))
        FAIL() << trks << " tracks, " << dir << " root blocks: bad geometry";
    }
  }
}

} // namespace
} // namespace rz
