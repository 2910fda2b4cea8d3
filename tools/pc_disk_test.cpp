// The PC disk layout: where the partitions go, their CHS bytes and the
// boot records' tables.
#include <gtest/gtest.h>

#include <vector>

#include "tools/pc_disk.h"

namespace rz::test {
namespace {

TEST(PcLayout, PartitionsFollowFdisksCylinderRule) {
  struct Row {
    const char* what;
    Geometry g;
    std::vector<UnitSpan> units;
    int cylinders;
    std::vector<int64_t> starts, ebrs; // ebrs of units 1 and up
    int64_t ext_start, ext_blocks;
  };
  const Row rows[] = {
      {"one unit: nothing moves, nothing grows", {306, 4}, {{34, 20774}}, 306, {34}, {}, 0, 0},
      // The walkthrough's disk: unit 1 from cylinder 153 gets its record
      // there and starts a track later; its last track needs cylinder 306.
      {"two units back to back", {306, 4}, {{34, 10370}, {10404, 10404}}, 307, {34, 10421}, {10404}, 10404, 10472},
      // Unit 0 ends on head 1 of cylinder 2 (3 heads, 51 blocks a
      // cylinder): the extended partition waits for cylinder 3.
      {"unit 0 ends inside a cylinder", {10, 3}, {{17, 100}, {117, 153}}, 10, {17, 170}, {153}, 153, 204},
      {"free cylinders at the end take the growth", {20, 2}, {{34, 136}, {170, 170}}, 20, {34, 187}, {170}, 170, 204},
      // A volume cut at 65535 blocks ends inside a track.
      {"a volume of 65535 blocks", {1024, 16}, {{272, 65535}, {65807, 65535}}, 1024, {272, 65841}, {65824}, 65824,
       65552},
      // 2 alternate tracks: in place the disk would need 6 cylinders;
      // from the track after the master boot record it keeps its 5.
      {"a small disk fits once unit 0 moves up", {5, 2}, {{34, 51}, {85, 85}}, 5, {17, 85}, {68}, 68, 102},
      // Moving unit 0 would not save a cylinder: nothing moves needlessly.
      {"moving unit 0 saves nothing", {10, 2}, {{34, 34}, {68, 68}}, 10, {34, 85}, {68}, 68, 102},
      // The sample type 70MB 1024x8: 341, 341 and 341.5 cylinders after 4
      // alternate tracks need 1026 cylinders either way.
      {"cannot fit 1024 cylinders", {1024, 8}, {{68, 46376}, {46444, 46376}, {92820, 46444}}, 1026,
       {68, 46529, 93041}, {46512, 93024}, 46512, 93024},
      // Eight units of 1023 tracks after 4 alternate tracks: each with its
      // record's track takes 128 cylinders, so all 1024 exactly.
      {"fits 1024 cylinders exactly", {1024, 8},
       {{68, 17391}, {17459, 17391}, {34850, 17391}, {52241, 17391}, {69632, 17391}, {87023, 17391},
        {104414, 17391}, {121805, 17391}},
       1024, {17, 17425, 34833, 52241, 69649, 87057, 104465, 121873},
       {17408, 34816, 52224, 69632, 87040, 104448, 121856}, 17408, 121856},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    PcLayout l = lay_out_pc_disk(r.g, r.units);
    EXPECT_EQ(l.cylinders, r.cylinders);
    EXPECT_EQ(l.heads, r.g.heads);
    ASSERT_EQ(l.parts.size(), r.units.size());
    for (size_t k = 0; k < l.parts.size(); ++k) {
      EXPECT_EQ(l.parts[k].unit, int(k));
      EXPECT_EQ(l.parts[k].from, r.units[k].first);
      EXPECT_EQ(l.parts[k].blocks, r.units[k].blocks);
      EXPECT_EQ(l.parts[k].start, r.starts[k]) << "unit " << k;
      EXPECT_EQ(l.parts[k].ebr, k == 0 ? -1 : r.ebrs[k - 1]) << "unit " << k;
    }
    EXPECT_EQ(l.ext_start, r.ext_start);
    EXPECT_EQ(l.ext_blocks, r.ext_blocks);
  }
}

TEST(PcLayout, ChsBytesOfBlocks) {
  struct Row {
    int64_t block;
    int heads;
    uint8_t h, s, c;
  };
  const Row rows[] = {
      {0, 4, 0x00, 0x01, 0x00},                  // the MBR: 0/0/1
      {34, 4, 0x02, 0x01, 0x00},                 // 0/2/1
      {10403, 4, 0x03, 0x11, 0x98},              // 152/3/17
      {20875, 4, 0x03, 0x51, 0x32},              // 306/3/17: cylinder bit 8 in the sector byte
      {256 * 272, 16, 0x00, 0x41, 0x00},         // 256/0/1
      {1023 * 272 + 271, 16, 0x0F, 0xD1, 0xFF},  // 1023/15/17, the last addressable
      {1024 * 272, 16, 0x0F, 0xD1, 0xFF},        // 1024/0/1 cannot be given: the last addressable
      {1030 * 68 + 20, 4, 0x03, 0xD1, 0xFF},     // the same on four heads
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.block);
    auto b = chs_bytes(r.block, r.heads);
    EXPECT_EQ(b[0], r.h);
    EXPECT_EQ(b[1], r.s);
    EXPECT_EQ(b[2], r.c);
  }
}

std::vector<uint8_t> entry(const uint8_t* sector, int slot) {
  const uint8_t* e = sector + kPartTable + slot * kPartEntrySize;
  return {e, e + kPartEntrySize};
}

TEST(PcLayout, BootRecordsOfTheWalkthroughsDisk) {
  PcLayout l = lay_out_pc_disk({306, 4}, {{34, 10370}, {10404, 10404}});
  uint8_t s[512];
  build_mbr(l, s);
  EXPECT_EQ(entry(s, 0), (std::vector<uint8_t>{0x00, 0x02, 0x01, 0x00, 0x01, 0x03, 0x11, 0x98,  //
                                               0x22, 0x00, 0x00, 0x00, 0x82, 0x28, 0x00, 0x00}));
  EXPECT_EQ(entry(s, 1), (std::vector<uint8_t>{0x00, 0x00, 0x01, 0x99, 0x05, 0x03, 0x51, 0x32,  //
                                               0xA4, 0x28, 0x00, 0x00, 0xE8, 0x28, 0x00, 0x00}));
  EXPECT_EQ(entry(s, 2), std::vector<uint8_t>(16, 0));
  EXPECT_EQ(entry(s, 3), std::vector<uint8_t>(16, 0));
  EXPECT_EQ(std::vector<uint8_t>(s, s + 5), (std::vector<uint8_t>{0xCD, 0x18, 0xF4, 0xEB, 0xFD})); // INT 18h
  EXPECT_EQ(std::vector<uint8_t>(s + 5, s + kPartTable), std::vector<uint8_t>(kPartTable - 5, 0));
  EXPECT_EQ(s[510], 0x55);
  EXPECT_EQ(s[511], 0xAA);

  build_ebr(l, 1, s);
  // From the record's own block: 17 sectors on, 153/1/1 to 306/0/17.
  EXPECT_EQ(entry(s, 0), (std::vector<uint8_t>{0x00, 0x01, 0x01, 0x99, 0x01, 0x00, 0x51, 0x32,  //
                                               0x11, 0x00, 0x00, 0x00, 0xA4, 0x28, 0x00, 0x00}));
  EXPECT_EQ(entry(s, 1), std::vector<uint8_t>(16, 0)); // the last drive: no link
  EXPECT_EQ(std::vector<uint8_t>(s, s + kPartTable), std::vector<uint8_t>(kPartTable, 0));
  EXPECT_EQ(s[510], 0x55);
  EXPECT_EQ(s[511], 0xAA);
}

TEST(PcLayout, ExtendedRecordsLinkFromTheExtendedPartitionsStart) {
  // 2 heads, 34 blocks a cylinder; units of 40, 30 and 50 blocks.
  PcLayout l = lay_out_pc_disk({30, 2}, {{17, 40}, {57, 30}, {87, 50}});
  ASSERT_EQ(l.ext_start, 68);
  ASSERT_EQ(l.parts[1].ebr, 68);
  ASSERT_EQ(l.parts[2].ebr, 136);
  uint8_t s[512];
  build_ebr(l, 1, s);
  // The next record at 136 is 68 on from 68 and covers 17 + 50 blocks.
  EXPECT_EQ(entry(s, 1), (std::vector<uint8_t>{0x00, 0x00, 0x01, 0x04, 0x05, 0x01, 0x10, 0x05,  //
                                               0x44, 0x00, 0x00, 0x00, 0x43, 0x00, 0x00, 0x00}));
  build_ebr(l, 2, s);
  EXPECT_EQ(entry(s, 0)[8], 17);
  EXPECT_EQ(entry(s, 1), std::vector<uint8_t>(16, 0));
  build_mbr(l, s);
  EXPECT_EQ(entry(s, 1)[12], 136); // 68 to the end of cylinder 5: 136 blocks
}

} // namespace
} // namespace rz::test
