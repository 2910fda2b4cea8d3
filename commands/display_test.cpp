// DISPLAY and DUMP.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/command_rig.h"
#include "hdc/driveops.h"

namespace rz::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(Display, ShowsEveryParameterAndTheSortedTable) {
  DriveGeom g;
  g.name = "20MB 615x4";
  g.cylinders = 615;
  g.heads = 4;
  g.alttrks = 2;
  g.units = {UnitGeom{612, 32, 4, 8, 0}, UnitGeom{1844, 1, 8, 12, 3}};
  CommandRig r({g});
  r.start();
  r.prepare(true);
  // Two entries, added out of order.
  r.cmd(dobad, "400 3 16");
  r.cmd(dobad, "12 0 7");
  r.say("");
  r.cmd(dodisplay, "IGNORED WORDS");
  EXPECT_EQ(r.out(),
            "** Drive parameters **\n"
            "\tName:\t\t\t\t20MB 615x4\n"
            "\tI/O address:\t\t\t300 hex\n"
            "\tNumber of drives:\t\t1\n"
            "\tNumber of cylinders:\t\t615\n"
            "\tNumber of heads:\t\t4\n"
            "\tStep rate code:\t\t\t05 hex\n"
            "\tWrite precompensation cylinder:\t307\n"
            "\tLanding zone cylinder:\t\t614\n"
            "\tTracks reserved for alternate sectors:\t2\n"
            "\n** Logical drive definitions **\n"
            "    Logical drive 0\n"
            "\tStarting cylinder:\t\t0\n"
            "\tStarting head:\t\t\t2\n"
            "\tMedia descriptor byte:\t\tf8 hex\n"
            "\tBlocks per allocation unit:\t4\n"
            "\tFile Allocation Table size:\t8 blocks\n"
            "\tRoot directory size:\t\t32 blocks (512 directory entries)\n"
            "\tTotal blocks:\t\t\t10404\n"
            "\tFree bytes:\t\t\t5301760\n"
            "    Logical drive 1\n"
            "\tStarting cylinder:\t\t153\n"
            "\tStarting head:\t\t\t2\n"
            "\tMedia descriptor byte:\t\tfb hex\n"
            "\tBlocks per allocation unit:\t8\n"
            "\tFile Allocation Table size:\t12 blocks\n"
            "\tRoot directory size:\t\t1 blocks (16 directory entries)\n"
            "\tTotal blocks:\t\t\t31348\n"
            "\tFree bytes:\t\t\t16036864\n"
            "\n** Format parameters **\n"
            "\tUnit:\t\t\t\t0\n"
            "\tSector Size:\t\t\t512\n"
            "\tSkew Factor:\t\t\t7\n"
            "\n"
            "Alternate Sector Table:\n\n"
            "Entry\tCyl\tHead\tSector\n"
            "-----\t---\t----\t------\n"
            "1\t12\t0\t7\n"
            "2\t400\t3\t16\n");
  EXPECT_EQ(r.err(), "");
}

TEST(Display, FiguresKeepTheirWidths) {
  struct Case {
    UnitGeom u;
    const char* total;
    const char* free;
  } cases[] = {
      // 3855 tracks are limited to 65535 blocks, shown unsigned; the free
      // block count fits 16 bits but its bytes need 32.
      {{3855, 32, 16, 12, 0}, "\tTotal blocks:\t\t\t65535\n", "\tFree bytes:\t\t\t33524736\n"},
      // More overhead than blocks: the 16-bit count wraps before widening.
      {{1, 32, 1, 8, 0}, "\tTotal blocks:\t\t\t17\n", "\tFree bytes:\t\t\t33538048\n"},
  };
  for (const Case& c : cases) {
    DriveGeom g;
    g.cylinders = 1000;
    g.heads = 4;
    g.units = {c.u};
    CommandRig r({g});
    r.start();
    r.cmd(dodisplay);
    EXPECT_THAT(r.out(), HasSubstr(std::string(c.total) + c.free));
    EXPECT_THAT(r.out(), EndsWith("\n\nAST is not valid\n"));
  }
}

// The table as a record in block 0 holds it, shown in its stored order;
// a record refused for an entry names the entry on the error stream.
TEST(Display, ShowsARecordAsStoredOrTheEntryThatMadeItNotValid) {
  struct Case {
    const char* name;
    std::vector<astent> stored;
    const char* out; // the AST section
    const char* err;
  };
  const char* const head =
      "Alternate Sector Table:\n\n"
      "Entry\tCyl\tHead\tSector\n"
      "-----\t---\t----\t------\n";
  const Case cases[] = {
      {"out of order", {{12, 0, 7}, {5, 1, 3}}, "1\t12\t0\t7\n2\t5\t1\t3\n", ""},
      {"a sector twice", {{12, 0, 7}, {5, 1, 3}, {12, 0, 7}}, "1\t12\t0\t7\n2\t5\t1\t3\n3\t12\t0\t7\n", ""},
      {"off the drive", {{5, 1, 3}, {20, 0, 0}}, nullptr,
       "\aEntry 2 of the AST in block 0 (Cyl 20, Head 0, Sector 0) is not a sector of this drive\n"},
      {"in the alternate area", {{0, 0, 5}}, nullptr,
       "\aEntry 1 of the AST in block 0 (Cyl 0, Head 0, Sector 5) lies in the alternate area\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandRig r;
    r.start();
    r.prepare(true);
    std::vector<uint8_t> rec(512, 0);
    rec[0] = 0x3B, rec[1] = 0x6D, rec[51] = uint8_t(c.stored.size());
    for (size_t k = 0; k < c.stored.size(); ++k) {
      rec[52 + 4 * k] = uint8_t(c.stored[k].cyl), rec[53 + 4 * k] = uint8_t(c.stored[k].cyl >> 8);
      rec[54 + 4 * k] = c.stored[k].head, rec[55 + 4 * k] = c.stored[k].sec;
    }
    ASSERT_EQ(hdwrite(r.st, chs{}, rec.data()), 0);
    astread(r.st);
    r.say("");
    r.cmd(dodisplay);
    EXPECT_THAT(r.out(), EndsWith(c.out ? std::string("\n\n") + head + c.out : std::string("\n\nAST is not valid\n")));
    EXPECT_EQ(r.err(), c.err);
  }
}

// Fills sector (c,h,s) through the controller.
void fill(CommandRig& r, int16_t c, uint8_t h, uint8_t s, uint8_t byte) {
  std::memset(r.st.secbuf.data(), byte, 512);
  ASSERT_EQ(hdwrite(r.st, chs{c, h, s}, r.st.secbuf.data()), 0);
}

TEST(Dump, ShowsASectorAsThirtyTwoLines) {
  CommandRig r;
  r.start();
  r.prepare();
  fill(r, 2, 2, 4, 0x41);
  r.say("");
  EXPECT_EQ(r.cmd(dodump, "2 2 4 EXTRA"), 0);
  std::string want;
  char line[80];
  for (int off = 0; off < 512; off += 16) {
    std::snprintf(line, sizeof line, "%04x  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|\n",
                  off);
    want += line;
  }
  EXPECT_EQ(r.out(), want);
  EXPECT_EQ(r.err(), "");
}

TEST(Dump, ReadsTheHeadAskedForWhenItRestoresTheUnitFirst) {
  CommandRig r;
  r.start();
  r.prepare();
  fill(r, 2, 0, 4, 0x30);
  fill(r, 2, 2, 4, 0x41);
  r.st.restored[r.st.curunit] = 0; // as after a failed restore at set-up
  r.say("");
  EXPECT_EQ(r.cmd(dodump, "2 2 4"), 0);
  EXPECT_EQ(r.out().substr(0, 72), "0000  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|");
  EXPECT_EQ(r.st.restored[r.st.curunit], 1);
}

TEST(Dump, RefusesBadAddressesWithoutReadingTheDisk) {
  struct Case {
    const char* args;
    const char* err;
  } cases[] = {
      {"", "\aToo few parameters\n"},
      {"0 0", "\aToo few parameters\n"},
      {"20 0 0", "\aBad cylinder address\n"},
      {"-1 0 0", "\aBad cylinder address\n"},
      {"0 4 0", "\aBad head number\n"},
      {"0 256 0", "\aBad head number\n"},
      {"0 0 17", "\aBad sector number\n"},
      {"0 0 257", "\aBad sector number\n"},
  };
  CommandRig r;
  set_fault(r.img(), DriveFault::not_ready); // a read would report it
  r.start();
  for (const Case& c : cases) {
    r.say("");
    EXPECT_EQ(r.cmd(dodump, c.args), 0);
    EXPECT_EQ(r.err(), c.err) << c.args;
    EXPECT_EQ(r.out(), "") << c.args;
  }
}

TEST(Dump, ReadsListedSectorsThemselvesAndCorrectedDataSilently) {
  CommandRig r;
  add_defect(r.img(), 1, 0, 3, DefectKind::correctable);
  r.start();
  r.prepare();
  fill(r, 1, 0, 3, 0x5A);
  r.cmd(dobad, "1 0 3"); // listed, but not yet marked: DUMP reads it in place
  r.say("");
  EXPECT_EQ(r.cmd(dodump, "1 0 3"), 0);
  EXPECT_THAT(r.out(), HasSubstr("0000  5a 5a 5a 5a 5a 5a 5a 5a-5a 5a 5a 5a 5a 5a 5a 5a |ZZZZZZZZZZZZZZZZ|\n"));
  EXPECT_EQ(r.err(), "");
}

TEST(Dump, ReportsAFailedReadWithoutEndingTheCommandLoop) {
  struct Case {
    DefectKind kind;
    const char* name;
  } cases[] = {
      {DefectKind::abort, "\aCommand abort error\nhpdat\t"},
      {DefectKind::uncorrectable, "\aUncorrectable data error\nhpdat\t"},
  };
  for (const Case& c : cases) {
    CommandRig r;
    r.start();
    r.prepare();
    r.defect(1, 2, 16, c.kind);
    r.say("");
    EXPECT_EQ(r.cmd(dodump, "1 2 16"), 0) << "no unwind";
    EXPECT_EQ(r.out(), "");
    EXPECT_THAT(r.err(), testing::StartsWith(c.name));
    EXPECT_THAT(r.err(), Not(HasSubstr("Aborting")));
  }
}

TEST(Dump, ReportsAFatalReadWithoutAborting) {
  CommandRig r;
  set_fault(r.img(), DriveFault::not_ready);
  r.start();
  r.st.restored[0] = 1; // as if restored before the drive went away
  r.say("");
  EXPECT_EQ(r.cmd(dodump, "0 0 0"), 0) << "no unwind";
  EXPECT_EQ(r.out(), "");
  EXPECT_THAT(r.err(), testing::StartsWith("\aDrive not ready error\nhpdat\t"));
  EXPECT_THAT(r.err(), Not(HasSubstr("Aborting")));
}

} // namespace
} // namespace rz::test
