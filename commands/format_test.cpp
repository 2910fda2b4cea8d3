// FORMAT, CLEARAST and the track-range formatter.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/command_rig.h"

namespace rz::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// 20 x 4 with one alternate track. Unit 0: (0,1)..(5,0); unit 1:
// (5,1)..(10,0); unit 2: (10,1)..(19,3).
DriveGeom three_units() {
  DriveGeom g;
  g.units = {UnitGeom{20}, UnitGeom{20}, UnitGeom{39}};
  return g;
}

std::vector<int> order(const TrackFormat& t) {
  std::vector<int> v;
  for (const SectorId& id : t.ids) v.push_back(id.sec);
  return v;
}

bool clean(const TrackFormat& t) {
  for (const SectorId& id : t.ids)
    if (id.flag != 0) return false;
  return t.formatted;
}

TEST(Format, TwoUnitsAfterOneQuestionWithProgressPerCylinder) {
  CommandRig r({three_units()});
  r.start();
  r.say("yes\n");
  EXPECT_EQ(r.cmd(doformat, "0 1"), 0);
  EXPECT_EQ(r.out(), "Are you sure (YES/NO) [NO]: "
                     "\nFormatting logical drive 0...\n\rCyl:   0\rCyl:   1\rCyl:   2\rCyl:   3\rCyl:   4\rCyl:   5"
                     "\nFormatting logical drive 1...\n\rCyl:   5\rCyl:   6\rCyl:   7\rCyl:   8\rCyl:   9\rCyl:  10");
  EXPECT_EQ(r.err(), "");
  EXPECT_FALSE(r.track(0, 0).formatted) << "the alternate area is not a unit";
  EXPECT_TRUE(r.track(0, 1).formatted);
  EXPECT_TRUE(r.track(10, 0).formatted);
  EXPECT_FALSE(r.track(10, 1).formatted) << "unit 2 was not asked for";
}

TEST(Format, LaysTheSectorsOutInTheSkewOrderWithCleanFlags) {
  struct Case {
    const char* skew;
    std::vector<int> order;
  } cases[] = {
      {"7", {0, 5, 10, 15, 3, 8, 13, 1, 6, 11, 16, 4, 9, 14, 2, 7, 12}},
      {"1", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      {"16", {0, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    CommandRig r;
    r.start();
    r.cmd(doskew, c.skew);
    for (ilvent& e : r.st.ilvtab) e.flag = 0x80; // as a bad-block marking leaves it
    r.say("Y\n");
    EXPECT_EQ(r.cmd(doformat, ""), 0);
    for (int h = 1; h < 4; ++h) {
      TrackFormat t = r.track(0, h);
      EXPECT_EQ(order(t), c.order) << "skew " << c.skew;
      EXPECT_TRUE(clean(t)) << "skew " << c.skew;
    }
  }
}

TEST(Format, DropsExactlyTheEntriesOfItsUnit) {
  CommandRig r({three_units()});
  r.start();
  r.prepare();
  for (const char* s : {"0 1 1", "5 0 16", "5 1 0", "7 2 3", "10 0 9", "10 1 0", "19 3 16"}) r.cmd(dobad, s);
  ASSERT_EQ(r.ast().size(), 7u);
  r.st.astdirty = 0;
  r.say("YES\n");
  EXPECT_EQ(r.cmd(doformat, "1"), 0);
  EXPECT_EQ(astlist(r.ast()), "(0,1,1) (5,0,16) (10,1,0) (19,3,16)");
  EXPECT_EQ(r.st.astdirty, 1);
}

TEST(Format, AllStopsAtATrackThatWillNotFormat) {
  CommandRig r({three_units()});
  add_defect(r.img(), 7, 2, kAllSectors, DefectKind::write_fault);
  r.start();
  r.say("YES\n");
  EXPECT_EQ(r.cmd(doformat, "ALL"), 0) << "a format error is reported, not fatal";
  EXPECT_THAT(r.out(), HasSubstr("\nFormatting logical drive 1...\n\rCyl:   5\rCyl:   6\rCyl:   7"));
  EXPECT_THAT(r.out(), Not(HasSubstr("logical drive 2")));
  EXPECT_THAT(r.err(), HasSubstr("\aWrite fault error\nhpdat\t"));
  EXPECT_THAT(r.err(), HasSubstr("\aFormat error - aborting\n"));
  EXPECT_THAT(r.err(), Not(HasSubstr("Aborting **")));
  EXPECT_TRUE(r.track(5, 0).formatted);
  EXPECT_TRUE(r.track(7, 1).formatted);
  EXPECT_FALSE(r.track(7, 3).formatted);
  EXPECT_FALSE(r.track(10, 1).formatted);
  EXPECT_FALSE(r.track(19, 3).formatted);
}

TEST(Format, NoAtTheQuestionOrBadWordsFormatNothing) {
  struct Case {
    const char* args;
    const char* input;
    const char* err;
  } cases[] = {
      {"0", "NO\n", ""},
      {"0", "\n", ""},
      {"0", "", ""}, // end of input answers NO
      {"", "YES\n", "\aLogical unit not specified\n"},
      {"3", "YES\n", "\aBad logical unit number\n"},
  };
  for (const Case& c : cases) {
    CommandRig r({three_units()});
    r.start();
    r.say(c.input);
    EXPECT_EQ(r.cmd(doformat, c.args), 0);
    EXPECT_EQ(r.err(), c.err) << c.args;
    EXPECT_FALSE(r.track(0, 1).formatted) << c.args << " / " << c.input;
  }
}

// Breaks at the n-th poll: the console writes and the per-track poll.
class CountingBreak : public FakeBreak {
 public:
  explicit CountingBreak(int n) : n_(n) {}
  bool take() override { return armed && --n_ == 0; }

 private:
  int n_;
};

TEST(Format, CtrlBreakKeepsTheTracksDoneAndTheirEntriesDropped) {
  CommandRig r({three_units()});
  r.start();
  r.prepare(); // with skew 7
  r.cmd(dobad, "0 2 4");
  r.cmd(dobad, "4 0 1");
  r.cmd(doskew, "1"); // tells the tracks of this FORMAT from the others
  CountingBreak brk(12);
  brk.arm();
  r.st.brk = &brk;
  r.say("YES\n");
  EXPECT_EQ(r.cmd(doformat, "0"), 1);
  r.st.brk = &r.s.brk;
  // Formatted from (0,1) on until the break; the rest of the unit as it was.
  int done = 0;
  for (int t = 1; t <= 20; ++t) {
    TrackFormat f = r.track(t / 4, t % 4);
    bool now = order(f) == std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    if (now) {
      EXPECT_EQ(done, t - 1) << "tracks are formatted in order";
    }
    done += now;
  }
  EXPECT_GT(done, 2);
  EXPECT_LT(done, 16);
  EXPECT_EQ(astlist(r.ast()), "(4,0,1)");
}

TEST(Clearast, AsksOnlyWhenTheAstIsValid) {
  CommandRig r;
  r.start();
  ASSERT_EQ(r.st.astvalid, 0);
  r.say("");
  EXPECT_EQ(r.cmd(doclear), 0);
  EXPECT_EQ(r.out(), "") << "no question, no progress lines";
  EXPECT_EQ(r.err(), "");
  EXPECT_EQ(r.st.astvalid, 1);
  EXPECT_EQ(r.st.astcnt, 0);
  EXPECT_EQ(r.st.astdirty, 0);
  EXPECT_EQ(read_block(r.img(), 0)[0], 0x3B);
  EXPECT_EQ(read_block(r.img(), 0)[1], 0x6D);

  r.cmd(dobad, "3 1 1");
  r.say("NO\n");
  EXPECT_EQ(r.cmd(doclear), 0);
  EXPECT_EQ(r.out(), "Are you sure (YES/NO) [NO]: ");
  EXPECT_EQ(r.st.astcnt, 1);
  r.say("YES\n");
  EXPECT_EQ(r.cmd(doclear), 0);
  EXPECT_EQ(r.out(), "Are you sure (YES/NO) [NO]: ");
  EXPECT_EQ(r.st.astcnt, 0);
  r.say("");
  r.cmd(dodisplay);
  EXPECT_THAT(r.out(), testing::EndsWith("\tSkew Factor:\t\t\t7\n\nAST is empty\n"));
}

TEST(Clearast, ABadAlternateAreaKeepsTheEntries) {
  CommandRig r;
  add_defect(r.img(), 0, 0, 9, DefectKind::uncorrectable);
  r.start();
  r.prepare(false);
  r.st.astvalid = 1; // as if read before the area went bad
  r.cmd(dobad, "3 1 1");
  r.say("YES\n");
  EXPECT_EQ(r.cmd(doclear), 0);
  EXPECT_THAT(r.out(), HasSubstr("\nBad sector at Cyl 0, Head 0, Sector 9: "));
  EXPECT_THAT(r.err(), HasSubstr("\asystem sector, can't append to AST\n\aUncorrectable data error\n"));
  EXPECT_THAT(r.err(), testing::EndsWith("\aCan't format Alternate sector area\n"));
  EXPECT_EQ(astlist(r.ast()), "(3,1,1)");
}

} // namespace
} // namespace rz::test
