#include "commands/dosvol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "commands/dump.h"
#include "tests/support/hexdump.h"

namespace rz::test {
namespace {

drvdef drive(int16_t maxhead) {
  drvdef d;
  d.maxhead = maxhead;
  return d;
}

ludef unit(int16_t scyl, uint8_t shead, uint16_t nblks, int16_t dirblks, uint8_t mtype, int16_t clsize,
           int16_t fatblks) {
  ludef lu;
  lu.scyl = scyl;
  lu.shead = shead;
  lu.nblks = nblks;
  lu.dirblks = dirblks;
  lu.mtype = mtype;
  lu.clsize = clsize;
  lu.fatblks = fatblks;
  return lu;
}

TEST(Hiddensecs, CountsTheSectorsInFrontOfTheUnitIn16Bits) {
  struct Case {
    int16_t maxhead, scyl;
    uint8_t shead;
    uint16_t want;
  } cases[] = {
      {3, 0, 2, 34},     // cylinder 0, head 2 of 4 heads
      {3, 0, 1, 17},     // right after one alternate track
      {7, 500, 0, 2464}, // 68000 sectors, kept in 16 bits
      {3, 2, 3, 187},    // (2 * 4 + 3) * 17
  };
  for (const Case& c : cases) {
    ludef lu = unit(c.scyl, c.shead, 0, 1, 0, 1, 1);
    EXPECT_EQ(hiddensecs(drive(c.maxhead), lu), c.want) << c.scyl << "/" << int(c.shead);
  }
}

struct BootCase {
  const char* name;
  int16_t maxhead;
  ludef lu;
  const char* dump;
};

TEST(Mkboot, LaysOutTheParameterBlock) {
  const BootCase cases[] = {
      {"20MB unit after one alternate track", 3, unit(0, 1, 10404, 32, 0, 4, 8),
       "0000: 00 00 00 51 75 61 72 6e 20 33 31 00 02 04 01 00\n"
       "0010: 02 00 02 a4 28 f8 08 00 11 00 04 00 11 00 00 00\n"
       "01f0: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 55 aa\n"},
      {"full-size unit at cylinder 500 of 8 heads", 7, unit(500, 0, 65535, 1, 3, 8, 12),
       "0000: 00 00 00 51 75 61 72 6e 20 33 31 00 02 08 01 00\n"
       "0010: 02 10 00 ff ff fb 0c 00 11 00 08 00 a0 09 00 00\n"
       "01f0: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 55 aa\n"},
  };
  for (const BootCase& c : cases) {
    std::vector<uint8_t> buf(512, 0xEE); // stale bytes must all be cleared
    mkboot(buf.data(), 512, drive(c.maxhead), c.lu);
    EXPECT_EQ(hexdump(buf.data(), buf.size()), c.dump) << c.name;
  }
}

TEST(Dumpline, ShowsBytesAndCharacters) {
  struct Case {
    uint8_t fill[16];
    uint16_t off;
    const char* want;
  } cases[] = {
      {{0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41},
       0,
       "0000  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|"},
      {{0x00, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xFF, 0x61, 0x7C, 0x5F, 0x2D, 0x30, 0x0A, 0x0D, 0x09, 0xE5},
       0x1f0,
       "01f0  00 1f 20 7e 7f 80 ff 61-7c 5f 2d 30 0a 0d 09 e5 |__ ~___a|_-0____|"},
  };
  for (const Case& c : cases) {
    char line[kDumpLine + 8];
    std::memset(line, 'x', sizeof line);
    dumpline(line, c.fill, c.off);
    EXPECT_EQ(std::string(line), c.want);
    EXPECT_EQ(std::strlen(line), size_t(kDumpLine));
  }
}

} // namespace
} // namespace rz::test
