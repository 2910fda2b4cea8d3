// DRIVE, SKEW and CHANGE.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ast/mark.h"
#include "tests/support/command_rig.h"

namespace rz::test {
namespace {

using ::testing::HasSubstr;

TEST(Skew, ShowsAndSetsWithinOneToSixteen) {
  struct Case {
    const char* args;
    int16_t want;
    const char* out;
    const char* err;
  } cases[] = {
      {"", 7, "7", ""},
      {"1", 1, "", ""},
      {"16", 16, "", ""},
      {"0", 7, "", "\aBad range - must be 1 through 16"},
      {"17", 7, "", "\aBad range - must be 1 through 16"},
      {"-3", 7, "", "\aBad range - must be 1 through 16"},
      {"X", 7, "", "\aBad range - must be 1 through 16"}, // no digits: 0
      {"9X 2", 9, "", ""},
  };
  CommandRig r;
  r.start();
  for (const Case& c : cases) {
    r.st.skew = 7;
    r.say("");
    r.cmd(doskew, c.args);
    EXPECT_EQ(r.st.skew, c.want) << c.args;
    EXPECT_EQ(r.out(), c.out) << c.args;
    EXPECT_EQ(r.err(), c.err) << c.args;
  }
}

std::vector<DriveGeom> two_drives() {
  DriveGeom a, b;
  b.name = "TEST 30x2";
  b.cylinders = 30;
  b.heads = 2;
  b.alttrks = 2;
  b.units = {UnitGeom{58}};
  return {a, b};
}

TEST(Drive, SwitchesUnitsSavingAndReadingEachAst) {
  CommandRig r(two_drives());
  r.start(0);
  r.prepare();
  r.cmd(dobad, "3 1 1");

  r.say("");
  r.cmd(dodrive, "1");
  EXPECT_EQ(r.out(), "Marking sectors found in AST\n");
  EXPECT_EQ(r.st.curunit, 1);
  EXPECT_EQ(r.st.curdrv->maxhead, 1);
  EXPECT_EQ(r.st.astvalid, 0) << "unit 1 holds no table yet";
  EXPECT_EQ(r.st.astcnt, 0) << "unit 0's entries must not follow";
  r.prepare();
  r.cmd(dobad, "4 1 2");

  r.cmd(dodrive, "0");
  EXPECT_EQ(r.st.curdrv->maxhead, 3);
  EXPECT_EQ(astlist(r.ast()), "(3,1,1)");
  TrackFormat t0 = r.track(3, 1, 0);
  EXPECT_EQ(t0.ids[t0.slot_of(1)].flag, kIdBad) << "marked when unit 0 was left";
  r.cmd(dodrive, "1");
  EXPECT_EQ(astlist(r.ast()), "(4,1,2)");
  TrackFormat t1 = r.track(4, 1, 1);
  EXPECT_EQ(t1.ids[t1.slot_of(2)].flag, kIdBad);

  // The same unit: nothing is saved or read, even with an unsaved entry.
  r.cmd(dobad, "9 0 9");
  std::vector<uint8_t> rec = read_block(r.img(1), 0);
  r.say("");
  r.cmd(dodrive, "1");
  EXPECT_EQ(r.out(), "");
  EXPECT_EQ(read_block(r.img(1), 0), rec);
  EXPECT_EQ(r.ast().size(), 2u);
}

TEST(Drive, ShowsRefusesAndReadsWordsAsNumbers) {
  struct Case {
    const char* args;
    uint8_t unit;
    const char* out;
    const char* err;
  } cases[] = {
      {"", 1, "1", ""},
      {"2", 1, "", "\aBad unit number - valid units are 0 through 1"},
      {"-1", 1, "", "\aBad unit number - valid units are 0 through 1"},
      {"X", 0, "", ""}, // no digits: unit 0
  };
  for (const Case& c : cases) {
    CommandRig r(two_drives());
    r.start(1);
    r.say("");
    r.cmd(dodrive, c.args);
    EXPECT_EQ(r.st.curunit, c.unit) << c.args;
    EXPECT_EQ(r.st.curdrv, r.st.unitdrv[c.unit]) << c.args;
    EXPECT_EQ(r.out(), c.out) << c.args;
    EXPECT_EQ(r.err(), c.err) << c.args;
  }
}

TEST(Drive, LeavingAnInvalidAstWritesNothing) {
  CommandRig r(two_drives());
  r.start(0);
  r.prepare(false);
  ASSERT_EQ(r.st.astvalid, 0);
  std::vector<uint8_t> before = read_block(r.img(0), 0);
  r.cmd(dodrive, "1");
  EXPECT_EQ(r.st.curunit, 1);
  EXPECT_EQ(read_block(r.img(0), 0), before);
}

// A removable drive with the cartridges `list` ("-" an empty drive); each
// named cartridge gets an empty table and the given bad sectors.
struct Cartridges {
  explicit Cartridges(std::vector<std::string> names) {
    for (const std::string& n : names)
      if (n != "-") make_image(r.s.dir / n, 20, 4, true);
  }
  void load(std::vector<std::string> list) {
    r.s.opt.disk0.clear();
    for (const std::string& n : list) r.s.opt.disk0.push_back(n == "-" ? n : r.s.dir / n);
  }
  CommandRig r;
};

TEST(Change, ReadsTheTableOfTheCartridgePutIn) {
  Cartridges c({"a.img", "b.img"});
  c.load({"a.img", "b.img"});
  CommandRig& r = c.r;
  r.start();
  r.prepare();
  r.cmd(dobad, "3 1 1");
  ASSERT_EQ(astsave(r.st), 1);
  r.cmd(dobad, "6 2 2"); // never saved: CHANGE does not write the table

  r.say("\n");
  r.cmd(dochange);
  EXPECT_EQ(r.out(), "Install new cartridge, hit ENTER when done: ");
  EXPECT_EQ(r.st.astvalid, 0) << "b.img holds no table";
  EXPECT_EQ(r.st.astcnt, 0);
  r.prepare();
  r.cmd(dobad, "5 0 5");
  ASSERT_EQ(astsave(r.st), 1);

  r.say("anything\n");
  r.cmd(dochange);
  EXPECT_EQ(astlist(r.ast()), "(3,1,1)");
  r.say("\n");
  r.cmd(dochange);
  EXPECT_EQ(astlist(r.ast()), "(5,0,5)");
}

TEST(Change, AsksAgainWhileTheDriveIsNotReady) {
  Cartridges c({"a.img", "b.img"});
  c.load({"a.img", "-", "b.img"});
  CommandRig& r = c.r;
  r.start();
  r.say("\n\n");
  r.cmd(dochange); // the empty drive, then b.img, unformatted
  EXPECT_EQ(r.st.astvalid, 0);
  r.prepare();
  r.cmd(dobad, "7 0 7");
  ASSERT_EQ(astsave(r.st), 1);
  r.say("\n");
  r.cmd(dochange); // back to a.img

  r.say("\n\n");
  r.cmd(dochange); // the empty drive, then b.img
  EXPECT_EQ(r.out(), "Install new cartridge, hit ENTER when done: Install new cartridge, hit ENTER when done: ");
  EXPECT_EQ(r.err(), "");
  EXPECT_EQ(astlist(r.ast()), "(7,0,7)");
}

TEST(Change, EndOfInputWithTheDriveNotReadyEmptiesTheTable) {
  Cartridges c({"a.img"});
  c.load({"a.img", "-"});
  CommandRig& r = c.r;
  r.start();
  r.prepare();
  r.cmd(dobad, "3 1 1");
  ASSERT_EQ(astsave(r.st), 1);

  // End of input with the cartridge still in: read as usual.
  r.say("");
  r.cmd(dochange);
  EXPECT_EQ(astlist(r.ast()), "(3,1,1)");
  EXPECT_EQ(r.st.astvalid, 1);

  r.say("\n");
  r.cmd(dochange);
  EXPECT_EQ(r.out(), "Install new cartridge, hit ENTER when done: Install new cartridge, hit ENTER when done: ");
  EXPECT_EQ(r.err(), "\aDrive not ready - AST not valid\n");
  EXPECT_EQ(r.st.astvalid, 0);
  EXPECT_EQ(r.st.astcnt, 0);
}

} // namespace
} // namespace rz::test
