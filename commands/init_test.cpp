// INIT: what lands in which block of the image.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/command_rig.h"
#include "tests/support/hexdump.h"

namespace rz::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// 20 x 4 with one alternate track. Unit 0 from block 17 (0,1,0): FAT
// 18, copy 19, directory 20-21. Unit 1 from block 357 (5,1,0): FAT
// 358-359, copy 360-361, directory 362. Unit 2 from block 697 (10,1,0).
DriveGeom three_units() {
  DriveGeom g;
  g.units = {UnitGeom{20, 2, 1, 1, 0}, UnitGeom{20, 1, 2, 2, 3}, UnitGeom{39, 1, 4, 1, 1}};
  return g;
}

std::string dump(const std::string& img, int64_t block) {
  std::vector<uint8_t> b = read_block(img, block);
  return hexdump(b.data(), b.size());
}

const std::vector<uint8_t> kFresh(512, 0xE5); // a formatted, unwritten sector

const char* kBoot0 =
    "0000: 00 00 00 51 75 61 72 6e 20 33 31 00 02 01 01 00\n"
    "0010: 02 20 00 54 01 f8 01 00 11 00 04 00 11 00 00 00\n"
    "01f0: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 55 aa\n";

TEST(Init, AllUnitsAfterOneQuestionEachWithItsName) {
  CommandRig r({three_units()});
  r.start();
  r.prepare();
  r.say("YES\nABCDEFGHIJKLMN\n\n  data disk\n");
  EXPECT_EQ(r.cmd(doinit, "ALL"), 0);
  EXPECT_EQ(r.out(),
            "Are you sure (YES/NO) [NO]: "
            "Volume name for logical unit 0  [NO_NAME]: "
            "Volume name for logical unit 1  [NO_NAME]: "
            "Volume name for logical unit 2  [NO_NAME]: ");
  EXPECT_EQ(r.err(), "");

  EXPECT_EQ(dump(r.img(), 17), kBoot0);
  EXPECT_EQ(dump(r.img(), 18), "0000: f8 ff ff 00 00 00 00 00 00 00 00 00 00 00 00 00\n");
  EXPECT_EQ(dump(r.img(), 19), dump(r.img(), 18));
  // The label is cut to 11 characters and stamped with the clock's
  // 1985-11-13 14:30:58.
  EXPECT_EQ(dump(r.img(), 20), "0000: 41 42 43 44 45 46 47 48 49 4a 4b 08 00 00 00 00\n"
                               "0010: 00 00 00 00 00 00 dd 73 6d 0b 00 00 00 00 00 00\n");
  EXPECT_EQ(dump(r.img(), 21), "");
  EXPECT_EQ(read_block(r.img(), 22), kFresh) << "the data area is not written";

  EXPECT_THAT(dump(r.img(), 357), HasSubstr("0010: 02 10 00 54 01 fb 02 00 11 00 04 00 65 01 00 00\n"));
  EXPECT_EQ(dump(r.img(), 358), "0000: fb ff ff 00 00 00 00 00 00 00 00 00 00 00 00 00\n");
  EXPECT_EQ(dump(r.img(), 359), "");
  EXPECT_EQ(dump(r.img(), 360), dump(r.img(), 358));
  EXPECT_EQ(dump(r.img(), 361), "");
  EXPECT_THAT(dump(r.img(), 362), testing::StartsWith("0000: 4e 4f 5f 4e 41 4d 45 20 20 20 20 08"));
  EXPECT_EQ(read_block(r.img(), 363), kFresh);

  EXPECT_THAT(dump(r.img(), 697 + 3), testing::StartsWith("0000: 64 61 74 61 20 64 69 73 6b 20 20 08"));
}

TEST(Init, ListedSectorsLandInTheirAlternates) {
  CommandRig r({three_units()});
  r.start();
  r.prepare();
  for (const char* s : {"0 1 3", "0 1 0", "0 1 2"}) r.cmd(dobad, s); // directory, boot, FAT copy
  r.say("Y\nVOL\n");
  EXPECT_EQ(r.cmd(doinit, "0"), 0);
  EXPECT_EQ(dump(r.img(), 1), kBoot0);
  EXPECT_EQ(dump(r.img(), 2), "0000: f8 ff ff 00 00 00 00 00 00 00 00 00 00 00 00 00\n");
  EXPECT_THAT(dump(r.img(), 3), testing::StartsWith("0000: 56 4f 4c 20"));
  // Until the save, the record on disk sends the driver to the sectors
  // themselves: they hold the same.
  for (auto [b, alt] : {std::pair{17, 1}, {19, 2}, {20, 3}})
    EXPECT_EQ(read_block(r.img(), b), read_block(r.img(), alt)) << b;
  EXPECT_EQ(dump(r.img(), 18), dump(r.img(), 2)) << "the first FAT is not listed";
  EXPECT_EQ(dump(r.img(), 21), "");
}

TEST(Init, AFailedBootRecordEndsBeforeLaterUnits) {
  CommandRig r({three_units()});
  r.start();
  r.prepare();
  r.defect(5, 1, 0, DefectKind::write_fault);
  r.say("YES\n\n\n\n");
  EXPECT_EQ(r.cmd(doinit, "ALL"), 0);
  EXPECT_EQ(r.out(), "Are you sure (YES/NO) [NO]: Volume name for logical unit 0  [NO_NAME]: ");
  EXPECT_THAT(r.err(), testing::StartsWith("\aWrite fault error\nhpdat\t"));
  EXPECT_THAT(r.err(), EndsWith("\aCan't write boot record\n"));
  EXPECT_EQ(read_block(r.img(), 697), kFresh);
}

TEST(Init, AFailedFatOrDirectoryWriteAbortsTheCommand) {
  struct Case {
    int sector; // of track (5,1), unit 1's first
    const char* tail;
  } cases[] = {
      {1, "\aError initializing File Allocation Table\n\n"},
      {4, "\aError initializing File Allocation Table\n\n"},
      {5, "\aError initializing Directory area\n\n"},
  };
  for (const Case& c : cases) {
    CommandRig r({three_units()});
    r.start();
    r.prepare();
    r.defect(5, 1, c.sector, DefectKind::write_fault);
    r.say("YES\nA\nB\nC\n");
    EXPECT_EQ(r.cmd(doinit, "1 2"), 2) << c.sector;
    EXPECT_THAT(r.err(), EndsWith(c.tail)) << c.sector;
    EXPECT_THAT(r.err(), Not(HasSubstr("Aborting")));
    EXPECT_EQ(read_block(r.img(), 697), kFresh) << "unit 2 is not touched";
  }
}

TEST(Init, CtrlBreakAtTheNamePromptKeepsWhatIsWritten) {
  CommandRig r({three_units()});
  r.start();
  r.prepare();
  r.say("YES\nNAME\n");
  r.s.con.break_at(4, &r.s.brk);
  r.s.brk.arm();
  EXPECT_EQ(r.cmd(doinit, "0"), 1);
  EXPECT_EQ(dump(r.img(), 17), kBoot0);
  EXPECT_EQ(dump(r.img(), 19), "0000: f8 ff ff 00 00 00 00 00 00 00 00 00 00 00 00 00\n");
  EXPECT_EQ(read_block(r.img(), 20), kFresh);
}

TEST(Init, NoAtTheQuestionWritesNothing) {
  CommandRig r({three_units()});
  r.start();
  r.prepare();
  r.say("N\n");
  EXPECT_EQ(r.cmd(doinit, "0"), 0);
  EXPECT_EQ(read_block(r.img(), 17), kFresh);
}

} // namespace
} // namespace rz::test
