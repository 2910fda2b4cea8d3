// The fixed VHD footer, field by field. That the checksum is right is
// shown by qemu-img, which refuses a footer whose checksum is not
// (pc_export_test.cpp).
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "tools/vhd.h"

namespace rz::test {
namespace {

std::vector<uint8_t> bytes(const uint8_t* f, int off, int n) { return {f + off, f + off + n}; }

TEST(VhdFooter, FieldsAtTheirOffsets) {
  VhdDisk d{307, 4, 17, 0x32BCFFEE, {}};
  for (int i = 0; i < 16; ++i) d.id[i] = uint8_t(0xA0 + i);
  uint8_t f[kVhdFooterSize];
  build_vhd_footer(d, f);
  using V = std::vector<uint8_t>;
  EXPECT_EQ(bytes(f, 0, 8), (V{'c', 'o', 'n', 'e', 'c', 't', 'i', 'x'}));
  EXPECT_EQ(bytes(f, 8, 4), (V{0, 0, 0, 2}));
  EXPECT_EQ(bytes(f, 12, 4), (V{0, 1, 0, 0}));
  EXPECT_EQ(bytes(f, 16, 8), V(8, 0xFF));
  EXPECT_EQ(bytes(f, 24, 4), (V{0x32, 0xBC, 0xFF, 0xEE}));
  EXPECT_EQ(bytes(f, 28, 4), (V{'r', 'i', 'v', 'z'}));
  unsigned major = 0, minor = 0;
  ASSERT_EQ(std::sscanf(RIVUZAZ_VERSION, "%u.%u", &major, &minor), 2);
  EXPECT_EQ(bytes(f, 32, 4), (V{uint8_t(major >> 8), uint8_t(major), uint8_t(minor >> 8), uint8_t(minor)}));
  EXPECT_EQ(bytes(f, 36, 4), (V{'W', 'i', '2', 'k'}));
  // 307 x 4 x 17 x 512 = 10688512 = 0xA31800 bytes, twice.
  EXPECT_EQ(bytes(f, 40, 8), (V{0, 0, 0, 0, 0, 0xA3, 0x18, 0x00}));
  EXPECT_EQ(bytes(f, 48, 8), (V{0, 0, 0, 0, 0, 0xA3, 0x18, 0x00}));
  EXPECT_EQ(bytes(f, 56, 4), (V{0x01, 0x33, 4, 17}));
  EXPECT_EQ(bytes(f, 60, 4), (V{0, 0, 0, 2}));
  EXPECT_EQ(bytes(f, 68, 16), V(d.id.begin(), d.id.end()));
  EXPECT_EQ(f[84], 0);
  EXPECT_EQ(bytes(f, 85, 427), V(427, 0));
  const uint32_t sum = uint32_t(f[64]) << 24 | f[65] << 16 | f[66] << 8 | f[67];
  EXPECT_EQ(sum, vhd_checksum(f));
  f[100] = 1; // reserved bytes count too
  EXPECT_EQ(vhd_checksum(f), sum - 1);
}

TEST(VhdFooter, TimeCountsFrom2000) {
  const std::pair<std::time_t, uint32_t> rows[] = {
      {946684800, 0},                // 2000-01-01 00:00:00 UTC
      {946684800 + 86400, 86400},    // a day later
      {1798156800, 851472000},       // 2026-12-25 00:00:00 UTC
      {0, 0},                        // before the epoch: the epoch
  };
  for (auto [unix_time, want] : rows) EXPECT_EQ(vhd_time(unix_time), want) << unix_time;
}

TEST(VhdFooter, RandomIdsAreVersion4AndDiffer) {
  auto a = vhd_random_id(), b = vhd_random_id();
  EXPECT_NE(a, b);
  for (const auto& id : {a, b}) {
    EXPECT_EQ(id[6] >> 4, 4);
    EXPECT_EQ(id[8] & 0xC0, 0x80);
  }
}

} // namespace
} // namespace rz::test
