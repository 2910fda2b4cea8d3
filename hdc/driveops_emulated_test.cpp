// Drive operations on the emulated controller over a small image: what a
// real disk shows (formats, interleave, defects, drive faults).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hdc/driveops.h"
#include "hdc/ilv.h"
#include "hdc/taskfile.h"
#include "tests/support/fakebus.h"
#include "tests/support/ilvdist.h"
#include "tests/support/session.h"

namespace rz {
namespace {

using test::Session;

constexpr int kCyls = 12, kHeads = 2;

// A session on one image, the unit restored, at (cyl, head).
struct Disk {
  explicit Disk(DriveFault fault = DriveFault::none) {
    path = s.image("d0.img", kCyls, kHeads);
    if (fault != DriveFault::none) test::set_fault(path, fault);
    s.wire();
    drv.maxcyl = kCyls - 1;
    drv.maxhead = kHeads - 1;
    drv.steprate = 0;
    s.st.curdrv = &drv;
    s.st.curunit = 0;
    buf.assign(512, 0);
  }
  State& st() { return s.st; }
  // Media defects appear after the format that a defect could refuse.
  void defect(int cyl, int head, int sec, DefectKind kind) {
    s.close();
    test::add_defect(path, cyl, head, sec, kind);
    s.wire();
  }
  uint16_t format(int cyl, int head, int16_t f) {
    mkilv(s.st, f);
    at(cyl, head, 0);
    return hdfmttrk(s.st, pos.cyl, pos.head, s.st.ilvtab);
  }
  void at(int cyl, int head, int sec) { pos = chs{int16_t(cyl), uint8_t(head), uint8_t(sec)}; }
  // The operations at pos with buf.
  uint16_t read() { return hdread(s.st, pos, buf.data()); }
  uint16_t write() { return hdwrite(s.st, pos, buf.data()); }
  int16_t ilvdist(int16_t a, int16_t b) { return rz::ilvdist(s.st, pos.cyl, pos.head, a, b); }

  Session s;
  std::string path;
  drvdef drv;
  std::vector<uint8_t> buf;
  chs pos; // where the operations of the test go
};

std::vector<uint8_t> pattern(int seed) {
  std::vector<uint8_t> v(512);
  for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(i * 13 + seed);
  return v;
}

TEST(OnDisk, ControllerAnswersOnlyAtItsBase) {
  Disk d;
  EXPECT_EQ(hdtest(d.st()), 0);
  setports(d.st(), 0x320); // nothing there
  EXPECT_EQ(hdtest(d.st()), 1);
}

TEST(OnDisk, RestoreThenFormatLaysTheTableDown) {
  Disk d;
  ASSERT_EQ(unitrestore(d.st(), 1), 1);
  EXPECT_EQ(d.st().restored[0], 1);
  ASSERT_EQ(d.format(5, 1, 7), 0);
  mkilv(d.st(), 7);
  d.st().ilvtab[3].flag = 0x80;
  d.at(6, 0, 0);
  ASSERT_EQ(hdfmttrk(d.st(), d.pos.cyl, d.pos.head, d.st().ilvtab), 0);
  d.s.close();
  TrackFormat t = test::track_of(d.path, 6, 0);
  ASSERT_TRUE(t.formatted);
  EXPECT_EQ(t.id_cyl, 6);
  ilvent want[kIlvMax];
  mkilv(want, 17, 7);
  for (int k = 0; k < 17; ++k) {
    EXPECT_EQ(t.ids[k].sec, want[k].sec) << k;
    EXPECT_EQ(t.ids[k].flag, k == 3 ? 0x80 : 0x00) << k;
  }
  EXPECT_EQ(measured_interleave(test::track_of(d.path, 5, 1)), 7);
}

TEST(OnDisk, IlvdistGivesTheFactorOfTheFormat) {
  Disk d;
  ASSERT_EQ(unitrestore(d.st(), 1), 1);
  for (int16_t f = 1; f <= 16; ++f) {
    ASSERT_EQ(d.format(3, 1, f), 0) << f;
    // A format ends at the index, so sector 0 is the next ID.
    EXPECT_EQ(d.ilvdist(0, 1), f) << f;
  }
}

TEST(OnDisk, IlvdistGivesUpWhenTheHeadsJustPassedA) {
  Disk d;
  ASSERT_EQ(unitrestore(d.st(), 1), 1);
  ASSERT_EQ(d.format(2, 0, 7), 0);
  d.at(2, 0, 4);
  ASSERT_EQ(d.read(), 0); // the heads are now just past sector 4
  EXPECT_EQ(d.ilvdist(4, 5), 0);
  // Sector 4's ID came round as the 17th: one scan too many. Now it has
  // just passed again; the next ID is sector 9 (factor 7: 4, 9, 14, 2 ...).
  EXPECT_EQ(d.ilvdist(9, 10), 7);
}

TEST(OnDisk, BadBlockIdsCountAndBrokenIdsEndTheScan) {
  struct Case {
    const char* what;
    bool flag_9;          // sector 9, between 0 and 1 with factor 2, flagged bad in its ID
    DefectKind def; // a media defect on sector 9
    int16_t want;
  };
  const Case cases[] = {
      {"all good", false, DefectKind::none, 2},
      {"bad-block flag counts", true, DefectKind::none, 2},
      {"ID not found ends it", false, DefectKind::no_id, 0},
      {"aborted command ends it", false, DefectKind::abort, 0},
      {"a data defect does not touch the ID", false, DefectKind::uncorrectable, 2},
  };
  for (const Case& c : cases) {
    Disk d;
    ASSERT_EQ(unitrestore(d.st(), 1), 1);
    mkilv(d.st(), 2); // 0, 9, 1, 10, ...
    if (c.flag_9) d.st().ilvtab[1].flag = 0x80;
    d.at(4, 1, 0);
    ASSERT_EQ(hdfmttrk(d.st(), d.pos.cyl, d.pos.head, d.st().ilvtab), 0) << c.what;
    if (c.def != DefectKind::none) d.defect(4, 1, 9, c.def);
    // Reading sector 8, the last of the track, brings the heads to the
    // cylinder with sector 0 next.
    d.at(4, 1, 8);
    ASSERT_EQ(d.read(), 0) << c.what;
    EXPECT_EQ(d.ilvdist(0, 1), c.want) << c.what;
  }
}

TEST(OnDisk, ReadAndWriteResultsOnDefects) {
  struct Case {
    const char* what;
    DefectKind def;
    uint16_t write_code, read_code;
    bool data_back; // the written data comes back in buf
  };
  const Case cases[] = {
      {"good", DefectKind::none, 0, 0, true},
      {"corrected", DefectKind::correctable, 0, 7, true},
      {"uncorrectable", DefectKind::uncorrectable, 0, 12, false},
      {"no data mark", DefectKind::no_dam, 0, 8, false},
      {"no ID", DefectKind::no_id, 11, 11, false},
      {"aborted", DefectKind::abort, 0x800A, 0x800A, false},
      {"write fault", DefectKind::write_fault, 0x8005, 0, false},
  };
  for (const Case& c : cases) {
    Disk d;
    ASSERT_EQ(unitrestore(d.st(), 1), 1);
    ASSERT_EQ(d.format(7, 0, 7), 0) << c.what;
    if (c.def != DefectKind::none) d.defect(7, 0, 11, c.def);
    std::vector<uint8_t> data = pattern(3);
    d.buf = data;
    d.at(7, 0, 11);
    EXPECT_EQ(d.write(), c.write_code) << c.what;
    d.buf.assign(512, 0);
    const uint16_t rc = d.read();
    EXPECT_EQ(rc, c.read_code) << c.what;
    if (c.data_back) {
      EXPECT_EQ(d.buf, data) << c.what;
    }
  }
}

TEST(OnDisk, FormatRefusedOnDefects) {
  struct Case {
    DefectKind def;
    uint16_t code;
  };
  for (const Case& c : {Case{DefectKind::write_fault, 0x8005}, Case{DefectKind::abort, 0x800A},
                        Case{DefectKind::uncorrectable, 0}}) {
    Disk d;
    ASSERT_EQ(unitrestore(d.st(), 1), 1);
    d.defect(8, 1, 16, c.def);
    EXPECT_EQ(d.format(8, 1, 7), c.code) << defect_name(c.def);
  }
}

TEST(OnDisk, ReadOfAnUnformattedTrackFindsNoRecord) {
  Disk d;
  ASSERT_EQ(unitrestore(d.st(), 1), 1);
  d.at(1, 1, 0);
  EXPECT_EQ(d.read(), 11);
}

TEST(OnDisk, DriveFaultsStopEveryOperationAtTheLoad) {
  struct Case {
    DriveFault fault;
    uint16_t code;
  };
  for (const Case& c : {Case{DriveFault::not_ready, 0x8002}, Case{DriveFault::write_fault, 0x8005}}) {
    Disk d(c.fault);
    uint16_t err = 0;
    EXPECT_EQ(unitrestore(d.st(), 0, &err), 0);
    EXPECT_EQ(d.st().restored[0], 0);
    EXPECT_EQ(err, c.code);
    EXPECT_EQ(d.format(1, 0, 7), c.code);
    d.at(1, 0, 0);
    EXPECT_EQ(d.write(), c.code);
    EXPECT_EQ(d.read(), c.code);
    EXPECT_EQ(d.ilvdist(0, 1), 0);
    EXPECT_EQ(d.s.err(), "");
  }
}

// The positioner's faults reach the codes the waits and the decode give:
// no seek complete is a seek error wherever a wait looks for it; a lost
// track 0 lets the restore pass its wait and shows at the decode of every
// later operation; a hang times the waits out, then every load finds the
// drive not ready.
TEST(OnDisk, PositionerFaultsGiveTheirCodes) {
  {
    Disk d(DriveFault::seek_error);
    uint16_t err = 0;
    EXPECT_EQ(unitrestore(d.st(), 0, &err), 0);
    EXPECT_EQ(err, 0x8004);
    EXPECT_EQ(d.format(1, 0, 7), 0x8004);
  }
  {
    Disk d(DriveFault::restore_error);
    EXPECT_EQ(unitrestore(d.st(), 0), 1);
    EXPECT_EQ(d.format(1, 0, 7), 0x8009);
    d.at(1, 0, 0);
    EXPECT_EQ(d.write(), 0x8009);
    EXPECT_EQ(d.read(), 0x8009);
  }
  {
    Disk d(DriveFault::hang);
    EXPECT_EQ(hdtest(d.st()), 0); // the zero command still completes
    uint16_t err = 0;
    EXPECT_EQ(unitrestore(d.st(), 0, &err), 0);
    EXPECT_EQ(err, 0x8002);
    d.at(1, 0, 0);
    EXPECT_EQ(d.read(), 0x8002);
    EXPECT_EQ(d.format(1, 0, 7), 0x8002);
  }
}

// With real timing, the slowest sound seeks stay inside the program's
// waits: a full stroke of 1023 cylinders at step rate 15 (7.7 s of drive
// time) for a format, and the restore back from there.
TEST(OnDisk, RealTimingFullStrokeAndRestoreStayWithinTheWaits) {
  test::Session s;
  s.opt.real_timing = true;
  s.image("big.img", kMaxCylinders, 2);
  State& st = s.wire();
  drvdef drv;
  drv.maxcyl = kMaxCylinders - 1;
  drv.maxhead = 1;
  drv.steprate = 15;
  st.curdrv = &drv;
  st.curunit = 0;
  ASSERT_EQ(unitrestore(st, 1), 1);
  mkilv(st, 1);
  const int64_t before = s.chip().drive_time_ns();
  EXPECT_EQ(hdfmttrk(st, kMaxCylinders - 1, 0, st.ilvtab), 0);
  const int64_t seek = 1023 * Controller::step_ns(15);
  EXPECT_GE(s.chip().drive_time_ns() - before, seek);
  EXPECT_LT(seek / Controller::kReadNs, int64_t(kPoll)); // one busy wait covers it
  EXPECT_EQ(hdrestore(st), 0);
  EXPECT_GE(s.chip().drive_time_ns() - before, 2 * seek);
  EXPECT_EQ(s.err(), "");
}

} // namespace
} // namespace rz
