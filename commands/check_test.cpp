// RDCHK, WRTCHK and BADSECTOR on emulated disks with injected defects.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/command_rig.h"

namespace rz::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// 20 x 4 with one alternate track. Unit 0: tracks (0,1)..(5,0); unit 1:
// (5,1)..(10,0); unit 2: (10,1)..(19,3).
DriveGeom three_units() {
  DriveGeom g;
  g.units = {UnitGeom{20}, UnitGeom{20}, UnitGeom{39}};
  return g;
}

// "\rCyl:   a" ... "\rCyl:   b": the progress of one walk.
std::string cyls(int a, int b) {
  std::string s;
  char buf[16];
  for (int c = a; c <= b; ++c) {
    std::snprintf(buf, sizeof buf, "\rCyl:%4d", c);
    s += buf;
  }
  return s;
}

TEST(Rdchk, FindsEveryDefectKindAndAppendsInSortedOrder) {
  CommandRig r({three_units()});
  add_defect(r.img(), 3, 2, 9, DefectKind::uncorrectable);
  add_defect(r.img(), 1, 0, 4, DefectKind::correctable);
  add_defect(r.img(), 4, 3, 0, DefectKind::no_id);
  add_defect(r.img(), 2, 1, 16, DefectKind::no_dam);
  r.start();
  r.prepare();
  r.st.astdirty = 0;
  EXPECT_EQ(r.cmd(dordchk, "0"), 0);
  EXPECT_EQ(astlist(r.ast()), "(1,0,4) (2,1,16) (3,2,9) (4,3,0)");
  EXPECT_EQ(r.st.astdirty, 1);
  EXPECT_EQ(r.out(), "\nChecking logical drive 0...\n" + cyls(0, 1) +
                         "\nBad sector at Cyl 1, Head 0, Sector 4: appended to AST\n" + cyls(2, 2) +
                         "\nBad sector at Cyl 2, Head 1, Sector 16: appended to AST\n" + cyls(3, 3) +
                         "\nBad sector at Cyl 3, Head 2, Sector 9: appended to AST\n" + cyls(4, 4) +
                         "\nBad sector at Cyl 4, Head 3, Sector 0: appended to AST\n" + cyls(5, 5));
  const char* names[] = {"\aCorrectable data error\n", "\aData Address Mark not found error\n",
                         "\aUncorrectable data error\n", "\aRecord not found error\n"};
  size_t at = 0;
  for (const char* name : names) { // reported in walk order, each with its dump
    size_t p = r.err().find(name, at);
    ASSERT_NE(p, std::string::npos) << name << " in\n" << r.err();
    EXPECT_EQ(r.err().compare(p + strlen(name), 6, "hpdat\t"), 0);
    at = p + 1;
  }
  EXPECT_THAT(r.err(), Not(HasSubstr("Aborting")));

  // Known sectors are passed over in silence the second time.
  r.say("");
  EXPECT_EQ(r.cmd(dordchk, "0"), 0);
  EXPECT_EQ(r.out(), "\nChecking logical drive 0...\n" + cyls(0, 5));
  EXPECT_EQ(r.err(), "");
  EXPECT_EQ(r.ast().size(), 4u);
}

TEST(Rdchk, FatalErrorOffersTheSectorThenEndsTheCommand) {
  CommandRig r({three_units()});
  add_defect(r.img(), 12, 0, 0, DefectKind::uncorrectable);
  r.start();
  r.prepare();
  r.defect(7, 2, 3, DefectKind::abort); // it would not have formatted
  EXPECT_EQ(r.cmd(dordchk, "ALL"), 2);
  EXPECT_THAT(r.out(), HasSubstr("\nBad sector at Cyl 7, Head 2, Sector 3: appended to AST\n"));
  EXPECT_THAT(r.out(), Not(HasSubstr("logical drive 2")));
  EXPECT_THAT(r.err(), HasSubstr("\aCommand abort error\n"));
  EXPECT_THAT(r.err(), EndsWith("** Aborting **\n"));
  EXPECT_EQ(astlist(r.ast()), "(7,2,3)");
}

TEST(Rdchk, RefusesBadUnitWordsBeforeTouchingTheDisk) {
  struct Case {
    const char* args;
    const char* err;
  } cases[] = {
      {"", "\aLogical unit not specified\n"},
      {"3", "\aBad logical unit number\n"},
      {"-1", "\aBad logical unit number\n"},
  };
  CommandRig r({three_units()});
  set_fault(r.img(), DriveFault::not_ready); // any disk access would report
  r.start();
  for (const Case& c : cases) {
    r.say("");
    EXPECT_EQ(r.cmd(dordchk, c.args), 0);
    EXPECT_EQ(r.err(), c.err) << c.args;
    EXPECT_EQ(r.out(), "") << c.args;
  }
}

TEST(Rdchk, WithTheAstInvalidStillChecksAndRefusesEverySector) {
  CommandRig r;
  add_defect(r.img(), 1, 2, 3, DefectKind::uncorrectable);
  r.start();
  r.prepare(false); // the unit formatted, block 0 never written
  ASSERT_EQ(r.st.astvalid, 0);
  EXPECT_EQ(r.cmd(dordchk, ""), 0);
  EXPECT_THAT(r.out(), HasSubstr("\nBad sector at Cyl 1, Head 2, Sector 3: "));
  EXPECT_THAT(r.err(), HasSubstr("\aAST invalid, can't append to AST\n\aUncorrectable data error\n"));
  EXPECT_EQ(r.st.astcnt, 0);
}

// 20 x 4, one unit of 8 tracks: (0,1)..(2,0).
TEST(Wrtchk, FourPatternsEachWithAWriteAndAReadWalk) {
  DriveGeom g;
  g.units = {UnitGeom{8}};
  CommandRig r({g});
  r.start();
  r.prepare();
  r.cmd(dobad, "0 2 3"); // listed sectors are written too
  r.st.astdirty = 0;
  r.say("YES\n");
  EXPECT_EQ(r.cmd(dowrtchk, ""), 0);
  std::string want = "Are you sure (YES/NO) [NO]: \nChecking logical drive 0...\n";
  for (int p = 1; p <= 4; ++p) want += "\rChecking pattern # " + std::to_string(p) + "\n" + cyls(0, 2) + cyls(0, 2);
  EXPECT_EQ(r.out(), want);
  EXPECT_EQ(r.err(), "");
  EXPECT_EQ(r.st.astdirty, 1) << "the write walk marks the table for the next save";
  // Every sector of the unit holds the last pattern; the next unit's do not.
  EXPECT_EQ(read_block(r.img(), 17), std::vector<uint8_t>(512, 0x1B));
  EXPECT_EQ(read_block(r.img(), 17 * 9 - 1), std::vector<uint8_t>(512, 0x1B));
  EXPECT_EQ(read_block(r.img(), 2 * 17 + 3), std::vector<uint8_t>(512, 0x1B)) << "the listed sector";
  EXPECT_NE(read_block(r.img(), 17 * 9), std::vector<uint8_t>(512, 0x1B));
}

TEST(Wrtchk, FindsWriteAndReadFailuresButNotListedSectors) {
  DriveGeom g;
  g.units = {UnitGeom{8}};
  CommandRig r({g});
  add_defect(r.img(), 0, 2, 2, DefectKind::uncorrectable);
  add_defect(r.img(), 1, 3, 5, DefectKind::no_id);
  r.start();
  r.prepare();
  r.defect(1, 1, 7, DefectKind::write_fault);
  r.say("");
  ASSERT_EQ(r.cmd(dobad, "1 3 5"), 0); // already listed: its failures stay silent
  r.say("Y\n");
  // A write fault is fatal: the command ends at the first write walk.
  EXPECT_EQ(r.cmd(dowrtchk, "0"), 2);
  EXPECT_EQ(astlist(r.ast()), "(1,1,7) (1,3,5)");
  EXPECT_THAT(r.err(), HasSubstr("\aWrite fault error\n"));
  EXPECT_THAT(r.out(), Not(HasSubstr("Cyl 1, Head 3")));

  // Without the write fault, the uncorrectable sector shows in the read walks.
  r.defect(1, 1, 7, DefectKind::none);
  r.say("Y\n");
  EXPECT_EQ(r.cmd(dowrtchk, "0"), 0);
  EXPECT_EQ(astlist(r.ast()), "(0,2,2) (1,1,7) (1,3,5)");
  EXPECT_THAT(r.out(), HasSubstr("\rChecking pattern # 1\n\rCyl:   0\rCyl:   1\rCyl:   2\rCyl:   0"
                                 "\nBad sector at Cyl 0, Head 2, Sector 2: appended to AST\n"));
}

TEST(Wrtchk, NoAtTheQuestionLeavesTheDiskUntouched) {
  CommandRig r;
  r.start();
  r.prepare();
  r.say("NO\n");
  EXPECT_EQ(r.cmd(dowrtchk, ""), 0);
  EXPECT_EQ(r.out(), "Are you sure (YES/NO) [NO]: ");
  EXPECT_EQ(read_block(r.img(), 17), std::vector<uint8_t>(512, 0xE5));
  EXPECT_EQ(r.st.astdirty, 0);
}

TEST(Wrrange, CountsFailuresOutsideTheAst) {
  CommandRig r;
  add_defect(r.img(), 0, 3, 1, DefectKind::uncorrectable);
  r.start();
  r.prepare();
  r.say("");
  EXPECT_EQ(wrrange(r.st, 0), 0);
  r.st.astcnt = 0; // forget it: its failures count again
  r.st.astvalid = 0;
  r.say("");
  EXPECT_EQ(wrrange(r.st, 0), 0);
  // The alternate area is walked without progress output.
  r.say("");
  EXPECT_EQ(wrrange(r.st, -1), 1);
  EXPECT_EQ(r.out(), "");
}

TEST(Badsector, ChecksItsWordsInOrder) {
  struct Case {
    const char* args;
    const char* err;
  } cases[] = {
      {"", "\aToo few parameters\n"},
      {"1 2", "\aToo few parameters\n"},
      {"20 0 0", "\aBad cylinder address\n"},
      {"-1 0 0", "\aBad cylinder address\n"},
      {"20 17 17", "\aBad cylinder address\n"},
      {"0 17 0", "\aBad head number\n"},
      {"0 4 0", "\aBad head number\n"},
      {"0 256 0", "\aBad head number\n"},
      {"0 0 17", "\aBad sector number\n"},
      {"0 0 257", "\aBad sector number\n"},
      {"0 0 -1", "\aBad sector number\n"},
  };
  CommandRig r;
  r.start();
  r.prepare();
  for (const Case& c : cases) {
    r.say("");
    EXPECT_EQ(r.cmd(dobad, c.args), 0);
    EXPECT_EQ(r.err(), c.err) << c.args;
    EXPECT_EQ(r.out(), "") << c.args;
  }
  EXPECT_EQ(r.st.astcnt, 0);
}

TEST(Badsector, AppendsOnceAndRefusesSystemSectors) {
  CommandRig r;
  r.start();
  r.prepare();
  r.say("");
  EXPECT_EQ(r.cmd(dobad, "10 2 5"), 0);
  EXPECT_EQ(r.out(), "\nBad sector at Cyl 10, Head 2, Sector 5: appended to AST\n");
  r.say("");
  EXPECT_EQ(r.cmd(dobad, "10 2 5 EXTRA"), 0);
  EXPECT_EQ(r.out(), "");
  EXPECT_EQ(r.err(), "");
  r.say("");
  EXPECT_EQ(r.cmd(dobad, "0 0 5"), 0);
  EXPECT_EQ(r.out(), "\nBad sector at Cyl 0, Head 0, Sector 5: ");
  EXPECT_EQ(r.err(), "\asystem sector, can't append to AST\n");
  EXPECT_EQ(astlist(r.ast()), "(10,2,5)");
}

TEST(Badsector, SaysTheAstIsNotValidBeforeLookingAtWords) {
  CommandRig r;
  r.start(); // nothing on the disk yet
  for (const char* args : {"", "1 2 3"}) {
    r.say("");
    EXPECT_EQ(r.cmd(dobad, args), 0);
    EXPECT_EQ(r.err(), "\aAST not valid\n");
  }
}

} // namespace
} // namespace rz::test
