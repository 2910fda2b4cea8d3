// The disk as the companion driver presents it: which records of block 0
// it takes, and where a unit's blocks are read from.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/le.h"
#include "tests/support/chip_rig.h"
#include "tests/support/session.h"
#include "tools/driver_view.h"

namespace rz::test {
namespace {

// Block 0 of a 40 x 4 disk with one alternate track, unit 0 from 0/1 with
// 60 tracks, unit 1 from 15/1 with 99, and the sectors 0/1/1 and 20/0/3
// listed.
std::vector<uint8_t> record() {
  std::vector<uint8_t> s(512);
  const uint8_t head[] = {0x3B, 0x6D, 39, 0, 3, 16, 1, 5, 5, 39, 0};
  std::copy(std::begin(head), std::end(head), s.begin());
  const uint8_t units[] = {0, 0, 1, 60, 0, 15, 0, 1, 99, 0};
  std::copy(std::begin(units), std::end(units), s.begin() + 11);
  s[51] = 2;
  const uint8_t entries[] = {0, 0, 1, 1, 20, 0, 0, 3};
  std::copy(std::begin(entries), std::end(entries), s.begin() + 52);
  return s;
}

uint8_t* unit_slot(std::vector<uint8_t>& s, int n) { return s.data() + 11 + 5 * n; }
uint8_t* entry(std::vector<uint8_t>& s, int i) { return s.data() + 52 + 4 * i; }

TEST(DriverView, UnitsAndAlternatesOfAValidRecord) {
  DriverView v;
  std::string why;
  std::vector<uint8_t> s = record();
  ASSERT_TRUE(DriverView::decode({40, 4}, s.data(), &v, &why)) << why;
  EXPECT_EQ(v.units(), 2);
  EXPECT_EQ(v.alternates(), 16);
  EXPECT_EQ(v.unit(0).first, 17);
  EXPECT_EQ(v.unit(0).blocks, 1020);
  EXPECT_EQ(v.unit(1).first, 61 * 17);
  EXPECT_EQ(v.unit(1).blocks, 1683);
  EXPECT_EQ(v.source(18), 1); // 0/1/1
  EXPECT_EQ(v.source((20 * 4 + 0) * 17 + 3), 2);
  EXPECT_EQ(v.source(19), 19);
  EXPECT_TRUE(v.listed(18));
  EXPECT_FALSE(v.listed(1));

  // A unit of more than 65535 blocks is cut there, as the driver's volume.
  s = record();
  w16l(s.data() + 2, 1023), s[4] = 15, s[6] = 0;
  w16l(unit_slot(s, 0) + 3, 5000);
  ASSERT_TRUE(DriverView::decode({1024, 16}, s.data(), &v, &why)) << why;
  EXPECT_EQ(v.units(), 1);
  EXPECT_EQ(v.unit(0).blocks, 65535);
}

TEST(DriverView, RefusesWhatTheProgramNeverWrites) {
  struct Row {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> change;
    const char* why;
  };
  const char* geometry = "block 0's record does not describe this disk's geometry";
  const char* entries = "block 0's record has an entry out of order or off the disk";
  const Row rows[] = {
      {"magic", [](auto& s) { s[0] = 0x3C; }, "no bad-sector table record in block 0"},
      {"cylinders", [](auto& s) { w16l(s.data() + 2, 38); }, geometry},
      {"heads", [](auto& s) { s[4] = 4; }, geometry},
      {"sectors", [](auto& s) { s[5] = 15; }, geometry},
      {"nine units", [](auto& s) { s[6] = 8; }, geometry},
      {"unit 0 at block 0", [](auto& s) { unit_slot(s, 0)[2] = 0; }, "block 0's record has no alternate area"},
      {"head off the disk", [](auto& s) { unit_slot(s, 1)[2] = 4; }, "logical unit 1 outside the disk"},
      {"no tracks", [](auto& s) { w16l(unit_slot(s, 1) + 3, 0); }, "logical unit 1 outside the disk"},
      {"past the end", [](auto& s) { w16l(unit_slot(s, 1) + 3, 100); }, "logical unit 1 outside the disk"},
      {"unit in the alternates", [](auto& s) { unit_slot(s, 1)[0] = 0, unit_slot(s, 1)[2] = 0; },
       "logical unit 1 in its alternate area"},
      {"more than the alternates", [](auto& s) { s[51] = 17; }, "lists more sectors than its alternate area holds"},
      {"more than a sector holds",
       [](auto& s) {
         unit_slot(s, 0)[0] = 8, unit_slot(s, 0)[2] = 0, w16l(unit_slot(s, 0) + 3, 20); // 32 alternate tracks
         s[51] = 116;
       },
       "lists more sectors than its alternate area holds"},
      {"out of order", [](auto& s) { std::swap_ranges(entry(s, 0), entry(s, 1), entry(s, 1)); }, entries},
      {"twice", [](auto& s) { std::copy(entry(s, 0), entry(s, 1), entry(s, 1)); }, entries},
      {"in the alternate area", [](auto& s) { entry(s, 0)[2] = 0; }, entries},
      {"cylinder off the disk", [](auto& s) { entry(s, 1)[0] = 40; }, entries},
      {"head off the disk", [](auto& s) { entry(s, 1)[2] = 4; }, entries},
      {"sector off the disk", [](auto& s) { entry(s, 1)[3] = 17; }, entries},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<uint8_t> s = record();
    r.change(s);
    DriverView v;
    std::string why;
    EXPECT_FALSE(DriverView::decode({40, 4}, s.data(), &v, &why));
    EXPECT_NE(why.find(r.why), std::string::npos) << why;
  }
}

TEST(DriverView, LoadsBlock0OfAFormattedTrackOnly) {
  TempDir dir;
  std::string img = dir / "d.img";
  make_image(img, 40, 4);
  {
    // The bytes of a record in an unformatted track: nothing the driver reads.
    std::fstream f(img, std::ios::in | std::ios::out | std::ios::binary);
    std::vector<uint8_t> s = record();
    f.write(reinterpret_cast<const char*>(s.data()), std::streamsize(s.size()));
  }
  std::string why;
  auto open = [&] { return DiskImage::open(img, DiskImage::Access::read_only, posix_io(), &why); };
  DriverView v;
  EXPECT_FALSE(DriverView::load(*open(), &v, &why));
  EXPECT_EQ(why, img + ": no bad-sector table record in block 0");
  {
    ChipRig rig({img});
    rig.format(0, 0, interleaved(1)); // fills the sectors with 0xE5
    rig.write(0, 0, 0, record());
  }
  EXPECT_TRUE(DriverView::load(*open(), &v, &why)) << why;
  EXPECT_EQ(v.units(), 2);
}

} // namespace
} // namespace rz::test
