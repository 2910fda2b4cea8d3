// The MS-DOS structures of a volume: the boot record's parameter block
// both ways, the FAT's first sector and the label entry.
#include "formats/dos_volume.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/le.h"
#include "tests/support/hexdump.h"

namespace rz::test {
namespace {

// Checks the boot record, FAT and label builders against literal bytes, and the boot record
// decoder by a round trip and by damaged signatures. The builders' buffers start out filled with
// 0xEE, so bytes that should have been cleared, or should not have been touched, can be told apart
// from zeros.
TEST(BootRecord, EncodesAndDecodesTheParameterBlock) {
  struct Case {
    const char* name;
    BootRecord b;
    const char* dump;
  } cases[] = {
      {"20MB unit after one alternate track", {512, 4, 1, 2, 512, 10404, 0xF8, 8, 17, 4, 17},
       "0000: 00 00 00 51 75 61 72 6e 20 33 31 00 02 04 01 00\n"
       "0010: 02 00 02 a4 28 f8 08 00 11 00 04 00 11 00 00 00\n"
       "01f0: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 55 aa\n"},
      {"every field its own bytes", {0x1234, 0x56, 0x789A, 0xBC, 0xDEF0, 0x1357, 0x9B, 0x2468, 0xACE0, 0xFDB9, 0x7531},
       "0000: 00 00 00 51 75 61 72 6e 20 33 31 34 12 56 9a 78\n"
       "0010: bc f0 de 57 13 9b 68 24 e0 ac b9 fd 31 75 00 00\n"
       "01f0: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 55 aa\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> buf(512, 0xEE); // stale bytes must all be cleared
    encode_boot_record(c.b, buf.data(), buf.size());
    EXPECT_EQ(hexdump(buf.data(), buf.size()), c.dump);
    // Starts with defaults such as 512 bytes per sector and 2 FATs, which the first case also
    // uses; the second case differs in every field, so it exposes one the decoder fails to set.
    BootRecord back;
    ASSERT_TRUE(decode_boot_record(buf.data(), buf.size(), &back));
    EXPECT_TRUE(back == c.b);
  }
}

TEST(BootRecord, ASectorWithoutTheSignatureIsNone) {
  std::vector<uint8_t> buf(512);
  encode_boot_record(BootRecord{}, buf.data(), buf.size());
  // One signature byte is spoiled at a time, so a decoder that tested only one of the two would
  // fail here.
  for (int at : {510, 511}) {
    std::vector<uint8_t> bad = buf;
    // Turns 0x55 into 0xAA and 0xAA into 0x55, leaving the sector to end AA AA or 55 55.
    bad[size_t(at)] ^= 0xFF;
    BootRecord b;
    EXPECT_FALSE(decode_boot_record(bad.data(), bad.size(), &b)) << at;
  }
}

TEST(Mkfat0, HoldsTheMediaByteAndTwoReservedEntries) {
  for (uint8_t mtype = 0; mtype <= 3; ++mtype) {
    std::vector<uint8_t> buf(512, 0xEE);
    mkfat0(buf.data(), 512, mtype);
    // The line takes 54 characters and a terminator.
    char want[64];
    std::snprintf(want, sizeof want, "0000: %02x ff ff 00 00 00 00 00 00 00 00 00 00 00 00 00\n", 0xF8 | mtype);
    EXPECT_EQ(hexdump(buf.data(), buf.size()), want);
  }
}

TEST(Mklabel, PadsTheLabelAndStampsTheEntry) {
  struct Case {
    const char* label;
    const char* name; // the 11 bytes expected
  } cases[] = {
      {"NO_NAME", "NO_NAME    "},
      {"data disk", "data disk  "},        // as typed, blanks kept
      {"ABCDEFGHIJKLMN", "ABCDEFGHIJK"},   // cut to 11
      {"", "           "},
      {"  LEAD", "  LEAD     "},
  };
  for (const Case& c : cases) {
    // Eight bytes longer than the entry, to leave room for the overrun check at buf[32].
    uint8_t buf[40];
    std::memset(buf, 0xEE, sizeof buf);
    // The four bytes all differ, so a swap of time and date, or of the bytes within one, is
    // noticed.
    mklabel(buf, c.label, 0x73DD, 0x0B6D);
    // The length is given because the name field has no terminator; the attribute byte follows it
    // directly.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 11), c.name) << c.label;
    EXPECT_EQ(buf[11], 0x08);
    for (int i = 12; i < 22; ++i) EXPECT_EQ(buf[i], 0) << i;
    EXPECT_EQ(r16l(buf + 22), 0x73DD);
    EXPECT_EQ(r16l(buf + 24), 0x0B6D);
    // The first allocation unit and the file size, which mklabel leaves at the zeros of its
    // initial clearing.
    for (int i = 26; i < 32; ++i) EXPECT_EQ(buf[i], 0) << i;
    EXPECT_EQ(buf[32], 0xEE) << "wrote past the entry";
  }
}

} // namespace
} // namespace rz::test
