// What a volume's boot record gets in the exported disk: INIT's record
// becomes one of MS-DOS 4.0, a record with its own jump only gets its
// hidden sectors, anything else is left alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/pc_disk_boot.h"

namespace rz::test {
namespace {

// INIT's record of a unit of 10404 blocks at block 10404 of a 4-head disk.
std::vector<uint8_t> init_boot_record() {
  std::vector<uint8_t> s(512, 0);
  const uint8_t head[] = {0, 0, 0, 'Q', 'u', 'a', 'r', 'n', ' ', '3', '1', 0x00, 0x02, 4, 1, 0, 2, 0x30, 0x01,
                          0xA4, 0x28, 0xF8, 8, 0, 17, 0, 4, 0, 0xA4, 0x28};
  std::copy(std::begin(head), std::end(head), s.begin());
  s[510] = 0x55;
  s[511] = 0xAA;
  return s;
}

std::vector<uint8_t> with(std::vector<uint8_t> s, int off, const std::vector<uint8_t>& b) {
  std::copy(b.begin(), b.end(), s.begin() + off);
  return s;
}

TEST(PcBootRecord, InitsRecordBecomesOneOfMsDos4) {
  struct Row {
    const char* what;
    int64_t start;
    const char* label;
    std::vector<uint8_t> head; // offsets 0 to 66 afterwards
  };
  // INIT's first 28 bytes with the jump and the 16-bit total given, then
  // the fields from 28 on and the boot code.
  auto expected = [](uint16_t total16, uint32_t hidden, uint32_t total32, uint32_t serial, const char* label) {
    std::vector<uint8_t> v = with(init_boot_record(), 0, {0xEB, 0x3C, 0x90});
    v = with(v, 19, {uint8_t(total16), uint8_t(total16 >> 8)});
    v.resize(28);
    for (uint32_t w : {hidden, total32})
      for (int i = 0; i < 4; ++i) v.push_back(uint8_t(w >> 8 * i));
    for (uint8_t b : {0x80, 0x00, 0x29}) v.push_back(b);
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(serial >> 8 * i));
    for (const char* t : {label, "FAT12   "})
      for (const char* c = t; *c; ++c) v.push_back(uint8_t(*c));
    for (uint8_t b : {0xCD, 0x18, 0xF4, 0xEB, 0xFD}) v.push_back(b); // INT 18h at 0x3E, where the jump lands
    return v;
  };
  const Row rows[] = {
      {"a start of 16 bits keeps the 16-bit total", 10421, "UNIT1      ",
       expected(10404, 10421, 0, 10421, "UNIT1      ")},
      {"no label entry: NO NAME", 34, nullptr, expected(10404, 34, 0, 34, "NO NAME    ")},
      {"the last start of 16 bits", 65535, "X          ", expected(10404, 65535, 0, 65535, "X          ")},
      // MS-DOS 3.31 and mtools take 32 hidden bits only with the 16-bit
      // total 0: the total moves to its 32-bit field.
      {"a start past 16 bits", 73559, "UNIT7      ", expected(0, 73559, 10404, 73559, "UNIT7      ")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<uint8_t> s = init_boot_record();
    EXPECT_TRUE(fit_boot_record(s.data(), r.start, r.label ? reinterpret_cast<const uint8_t*>(r.label) : nullptr));
    EXPECT_EQ(std::vector<uint8_t>(s.begin(), s.begin() + 67), r.head);
    EXPECT_EQ(std::vector<uint8_t>(s.begin() + 67, s.begin() + 510), std::vector<uint8_t>(443, 0));
    EXPECT_EQ(s[510], 0x55);
    EXPECT_EQ(s[511], 0xAA);
    EXPECT_EQ(boot_jump_target(s.data()), kBrCode);
  }
}

TEST(PcBootRecord, OtherRecordsGetOnlyWhatTheirJumpLeavesRoomFor) {
  struct Row {
    const char* what;
    std::vector<uint8_t> sector;
    int64_t start;
    bool fitted;
    std::vector<uint8_t> changed; // offsets 0 to 39 afterwards
  };
  const std::vector<uint8_t> init = init_boot_record();
  auto head = [](const std::vector<uint8_t>& s) { return std::vector<uint8_t>(s.begin(), s.begin() + 40); };
  // A record of MS-DOS 4.0 with code at 0x3E and a serial of its own.
  const std::vector<uint8_t> dos4 = with(with(init, 0, {0xEB, 0x3C, 0x90}), 36, {0x80, 0, 0x29, 1, 2, 3, 4});
  // MS-DOS 3.3's record jumps to 0x1E: its code follows the 16-bit field.
  const std::vector<uint8_t> dos33 = with(with(init, 0, {0xEB, 0x1C, 0x90}), 30, {0xFA, 0x33});
  const std::vector<uint8_t> to_0x20 = with(init, 0, {0xE9, 0x1D, 0x00});
  const Row rows[] = {
      {"MS-DOS 4.0: 32 bits of hidden sectors", dos4, 10421, true, head(with(dos4, 28, {0xB5, 0x28, 0, 0}))},
      {"MS-DOS 4.0 past 16 bits: the total moves", dos4, 73559, true,
       head(with(with(dos4, 28, {0x57, 0x1F, 0x01, 0x00, 0xA4, 0x28, 0, 0}), 19, {0, 0}))},
      {"a jump to 0x20: 32 hidden bits, the total stays", to_0x20, 73559, true,
       head(with(to_0x20, 28, {0x57, 0x1F, 0x01, 0x00}))},
      {"MS-DOS 3.3: 16 bits, its code kept", dos33, 10421, true, head(with(dos33, 28, {0xB5, 0x28}))},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<uint8_t> s = r.sector;
    EXPECT_EQ(fit_boot_record(s.data(), r.start), r.fitted);
    EXPECT_EQ(head(s), r.changed);
    EXPECT_EQ(std::vector<uint8_t>(s.begin() + 40, s.end()), std::vector<uint8_t>(r.sector.begin() + 40, r.sector.end()));
  }
}

TEST(PcBootRecord, NoBootRecordIsLeftAsItIs) {
  const std::vector<uint8_t> init = init_boot_record();
  const std::vector<uint8_t> rows[] = {
      with(init, 511, {0x00}),       // no signature
      with(init, 11, {0x00, 0x04}),  // 1024-byte sectors
      std::vector<uint8_t>(512, 0),  // a blank sector
  };
  for (const auto& r : rows) {
    std::vector<uint8_t> s = r;
    EXPECT_FALSE(fit_boot_record(s.data(), 34));
    EXPECT_EQ(s, r);
  }
}

TEST(PcBootRecord, JumpTargets) {
  struct Row {
    std::vector<uint8_t> start;
    int target;
  };
  const Row rows[] = {
      {{0xEB, 0x3C, 0x90}, 0x3E}, {{0xEB, 0x1C, 0x90}, 0x1E}, {{0xE9, 0x1D, 0x00}, 0x20},
      {{0xE9, 0x00, 0x01}, 0x103}, {{0x00, 0x00, 0x00}, -1},  {{0xFA, 0x33, 0xC0}, -1},
  };
  for (const Row& r : rows) {
    std::vector<uint8_t> s = with(init_boot_record(), 0, r.start);
    EXPECT_EQ(boot_jump_target(s.data()), r.target) << int(r.start[0]) << " " << int(r.start[1]);
  }
}

} // namespace
} // namespace rz::test
