// The emulated controller driven through its ports as the program drives
// it: command sequences with the status, error register and data they end
// with, rotation and scan ID, defects and drive faults.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/support/chip_rig.h"
#include "tests/support/session.h"

namespace rz::test {
namespace {

constexpr uint8_t RDY = Controller::kStReady, SC = Controller::kStSc, WF = Controller::kStWf;
constexpr uint8_t CORR = Controller::kStCorr, ERR = Controller::kStErr;
constexpr uint8_t OK = RDY | SC;

std::vector<uint8_t> pattern(uint8_t seed) {
  std::vector<uint8_t> d(kSectorSize);
  for (int i = 0; i < kSectorSize; ++i) d[size_t(i)] = uint8_t(seed + i * 7);
  return d;
}

// A 4 x 2 disk with every track formatted at interleave 1, then the
// defect and fault of the case applied.
std::string formatted_disk(const TempDir& dir, const Defect& defect, DriveFault fault) {
  std::string path = dir / "d.img";
  make_image(path, 4, 2);
  {
    ChipRig rig({path});
    for (int c = 0; c < 4; ++c)
      for (int h = 0; h < 2; ++h) EXPECT_EQ(rig.format(c, h, interleaved(1)), OK);
    EXPECT_EQ(rig.write(1, 1, 5, pattern(5)), OK);
  }
  if (defect.kind != DefectKind::none)
    add_defect(path, defect.cylinder, defect.head, defect.sector, defect.kind, defect.param);
  if (fault != DriveFault::none) set_fault(path, fault);
  return path;
}

enum class Op { read, write, format, scan, seek, restore, bad_command, format_16, format_dup, unit1, restore_then_read, restore_then_write };

struct Case {
  const char* name;
  Defect defect;
  DriveFault fault;
  Op op;
  int cyl, head, sec;
  uint8_t status, error;
  int data; // -1: not checked; 0x100: the sector's written pattern; else a fill byte
};

const Defect kNone{};
using K = DefectKind;

const Case kCases[] = {
    {"read good", kNone, DriveFault::none, Op::read, 1, 1, 5, OK, 0, 0x100},
    {"read fresh format", kNone, DriveFault::none, Op::read, 2, 0, 16, OK, 0, 0xE5},
    {"write good", kNone, DriveFault::none, Op::write, 3, 1, 0, OK, 0, -1},
    {"read cylinder past the disk", kNone, DriveFault::none, Op::read, 4, 0, 0, OK | ERR, 0x10, -1},
    {"write cylinder past the disk", kNone, DriveFault::none, Op::write, 700, 0, 0, OK | ERR, 0x10, -1},
    {"read head past the disk", kNone, DriveFault::none, Op::read, 0, 2, 0, OK | ERR, 0x10, -1},
    {"format head past the disk", kNone, DriveFault::none, Op::format, 0, 5, 0, OK | ERR, 0x10, -1},
    {"read sector 17", kNone, DriveFault::none, Op::read, 0, 0, 17, OK | ERR, 0x10, -1},
    {"uncorrectable", {1, 1, 5, K::uncorrectable}, DriveFault::none, Op::read, 1, 1, 5, OK | ERR, 0x40, -1},
    {"correctable delivers data", {1, 1, 5, K::correctable}, DriveFault::none, Op::read, 1, 1, 5, OK | CORR, 0,
     0x100},
    {"no ID on read", {0, 1, 3, K::no_id}, DriveFault::none, Op::read, 0, 1, 3, OK | ERR, 0x10, -1},
    {"no ID on write", {0, 1, 3, K::no_id}, DriveFault::none, Op::write, 0, 1, 3, OK | ERR, 0x10, -1},
    {"no ID on scan", {0, 0, 0, K::no_id}, DriveFault::none, Op::scan, 0, 0, 0, OK | ERR, 0x10, -1},
    {"no ID leaves neighbours", {0, 1, 3, K::no_id}, DriveFault::none, Op::read, 0, 1, 4, OK, 0, 0xE5},
    {"no data mark", {2, 0, 9, K::no_dam}, DriveFault::none, Op::read, 2, 0, 9, OK | ERR, 0x01, -1},
    {"no data mark writes", {2, 0, 9, K::no_dam}, DriveFault::none, Op::write, 2, 0, 9, OK, 0, -1},
    {"abort on read", {2, 1, 0, K::abort}, DriveFault::none, Op::read, 2, 1, 0, OK | ERR, 0x04, -1},
    {"abort on write", {2, 1, 0, K::abort}, DriveFault::none, Op::write, 2, 1, 0, OK | ERR, 0x04, -1},
    {"abort on format", {2, 1, 0, K::abort}, DriveFault::none, Op::format, 2, 1, 0, OK | ERR, 0x04, -1},
    {"abort on scan", {0, 0, 0, K::abort}, DriveFault::none, Op::scan, 0, 0, 0, OK | ERR, 0x04, -1},
    {"write fault on write", {3, 0, 7, K::write_fault}, DriveFault::none, Op::write, 3, 0, 7, OK | WF, 0, -1},
    {"write fault on format", {3, 0, 7, K::write_fault}, DriveFault::none, Op::format, 3, 0, 0, OK | WF, 0, -1},
    {"write fault sector reads", {3, 0, 7, K::write_fault}, DriveFault::none, Op::read, 3, 0, 7, OK, 0, 0xE5},
    {"whole track uncorrectable", {1, 0, kAllSectors, K::uncorrectable}, DriveFault::none, Op::read, 1, 0, 11,
     OK | ERR, 0x40, -1},
    {"other head untouched", {1, 0, kAllSectors, K::uncorrectable}, DriveFault::none, Op::read, 1, 1, 5, OK, 0,
     0x100},
    {"drive not ready", kNone, DriveFault::not_ready, Op::read, 0, 0, 0, ERR, 0x04, -1},
    {"drive not ready restore", kNone, DriveFault::not_ready, Op::restore, 0, 0, 0, ERR, 0x04, -1},
    {"drive write fault", kNone, DriveFault::write_fault, Op::write, 1, 1, 5, OK | WF, 0, -1},
    {"drive write fault reads", kNone, DriveFault::write_fault, Op::read, 1, 1, 5, OK | WF, 0, 0x100},
    {"seek", kNone, DriveFault::none, Op::seek, 3, 0, 0, OK, 0, -1},
    {"restore", kNone, DriveFault::none, Op::restore, 0, 0, 0, OK, 0, -1},
    {"unknown command", kNone, DriveFault::none, Op::bad_command, 0, 0, 0, OK | ERR, 0x04, -1},
    {"format of 16 sectors", kNone, DriveFault::none, Op::format_16, 0, 0, 0, OK | ERR, 0x04, -1},
    {"format naming a sector twice", kNone, DriveFault::none, Op::format_dup, 0, 0, 0, OK | ERR, 0x04, -1},
    {"unit 1 without a disk", kNone, DriveFault::none, Op::unit1, 0, 0, 0, ERR, 0x04, -1},
    // Joined kinds set every bit they name.
    {"no ID and no data mark", {0, 1, 3, K::no_id | K::no_dam}, DriveFault::none, Op::read, 0, 1, 3, OK | ERR, 0x11,
     -1},
    {"no ID and uncorrectable", {0, 1, 3, K::no_id | K::uncorrectable}, DriveFault::none, Op::read, 0, 1, 3,
     OK | ERR, 0x50, -1},
    {"uncorrectable and no data mark", {0, 1, 3, K::uncorrectable | K::no_dam}, DriveFault::none, Op::read, 0, 1, 3,
     OK | ERR, 0x41, -1},
    {"corrected and uncorrectable", {1, 1, 5, K::correctable | K::uncorrectable}, DriveFault::none, Op::read, 1, 1,
     5, OK | CORR | ERR, 0x40, 0x100},
    {"abort and no ID", {0, 0, 0, K::abort | K::no_id}, DriveFault::none, Op::scan, 0, 0, 0, OK | ERR, 0x14, -1},
    {"intermittent every read", {1, 1, 5, K::intermittent, 0, 1}, DriveFault::none, Op::read, 1, 1, 5, OK | ERR,
     0x40, 0x100},
    {"intermittent not yet", {1, 1, 5, K::intermittent, 0, 2}, DriveFault::none, Op::read, 1, 1, 5, OK, 0, 0x100},
    // Faults of the drive's positioner.
    {"seek error restore", kNone, DriveFault::seek_error, Op::restore, 0, 0, 0, RDY, 0, -1},
    {"seek error seek", kNone, DriveFault::seek_error, Op::seek, 3, 0, 0, RDY, 0, -1},
    {"restore error restore", kNone, DriveFault::restore_error, Op::restore, 0, 0, 0, OK | ERR, 0x02, -1},
    {"restore error reads before a restore", kNone, DriveFault::restore_error, Op::read, 1, 1, 5, OK, 0, 0x100},
    {"restore error read after", kNone, DriveFault::restore_error, Op::restore_then_read, 1, 1, 5, OK | ERR, 0x02,
     -1},
    {"restore error write after", kNone, DriveFault::restore_error, Op::restore_then_write, 1, 1, 5, OK | ERR, 0x02,
     -1},
};

class Commands : public testing::TestWithParam<Case> {};

TEST_P(Commands, EndWithTheirStatusErrorAndData) {
  const Case& c = GetParam();
  TempDir dir;
  std::string path = formatted_disk(dir, c.defect, c.fault);
  ChipRig rig({path});
  const auto before = std::filesystem::file_size(path);
  uint8_t status = 0;
  std::vector<uint8_t> data;
  auto dup = interleaved(1);
  dup[3].sec = 4;
  switch (c.op) {
    case Op::read: {
      ReadResult r = rig.read(c.cyl, c.head, c.sec);
      status = r.status;
      data = r.data;
      break;
    }
    case Op::write: status = rig.write(c.cyl, c.head, c.sec, pattern(9)); break;
    case Op::format: status = rig.format(c.cyl, c.head, interleaved(3)); break;
    case Op::scan: {
      int sec;
      status = rig.scan(c.head, &sec);
      break;
    }
    case Op::seek: status = rig.seek(c.cyl); break;
    case Op::restore: status = rig.restore(); break;
    case Op::bad_command:
      rig.load(0, 0, 0);
      rig.out(7, 0x60);
      status = rig.wait();
      break;
    case Op::format_16: status = rig.format(c.cyl, c.head, interleaved(1), 16); break;
    case Op::format_dup: status = rig.format(c.cyl, c.head, dup); break;
    case Op::unit1:
      rig.load(0, 0, 0, 1);
      rig.out(7, 0x20);
      status = rig.wait();
      break;
    case Op::restore_then_read:
      rig.restore();
      status = rig.read(c.cyl, c.head, c.sec).status;
      break;
    case Op::restore_then_write:
      rig.restore();
      status = rig.write(c.cyl, c.head, c.sec, pattern(9));
      break;
  }
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(rig.error(), c.error);
  if (c.data == 0x100) {
    EXPECT_EQ(data, pattern(5));
  }
  if (c.data >= 0 && c.data < 0x100) {
    EXPECT_EQ(data, std::vector<uint8_t>(kSectorSize, uint8_t(c.data)));
  }
  EXPECT_EQ(std::filesystem::file_size(path), before); // never grows
}

INSTANTIATE_TEST_SUITE_P(Table, Commands, testing::ValuesIn(kCases), [](const auto& info) {
  std::string n;
  for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
});

// What a refused write or format leaves on the disk.
TEST(Refusals, LeaveTheImageAsItWas) {
  struct Row {
    const char* name;
    Defect defect;
    DriveFault fault;
    bool format; // else a write of (3, 0, 7)
  };
  const Row rows[] = {
      {"sector write fault", {3, 0, 7, K::write_fault}, DriveFault::none, false},
      {"drive write fault", kNone, DriveFault::write_fault, false},
      {"abort", {3, 0, 7, K::abort}, DriveFault::none, false},
      {"format over a write fault", {3, 0, 2, K::write_fault}, DriveFault::none, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    std::string path = formatted_disk(dir, r.defect, r.fault);
    const TrackFormat before = track_of(path, 3, 0);
    {
      ChipRig rig({path});
      if (r.format)
        rig.format(3, 0, interleaved(5));
      else
        rig.write(3, 0, 7, pattern(1));
    }
    EXPECT_EQ(read_block(path, (3 * 2 + 0) * 17 + 7), std::vector<uint8_t>(kSectorSize, 0xE5));
    EXPECT_EQ(track_of(path, 3, 0), before);
  }
}

TEST(Registers, WhileBusyEveryRegisterReadsAsStatus) {
  TempDir dir;
  std::string path = formatted_disk(dir, kNone, DriveFault::none);
  ChipRig rig({path});
  rig.set_busy_reads(3);
  rig.load(1, 1, 5);
  rig.out(7, 0x20);
  EXPECT_EQ(rig.in(0), Controller::kStBusy);
  EXPECT_EQ(rig.in(3), Controller::kStBusy);
  EXPECT_EQ(rig.in(7), Controller::kStBusy);
  EXPECT_EQ(rig.in(7), OK | Controller::kStDrq); // the sector waits in the buffer
  std::vector<uint8_t> data(kSectorSize);
  for (auto& b : data) b = rig.in(0);
  EXPECT_EQ(data, pattern(5));
  EXPECT_EQ(rig.in(7), OK);
  EXPECT_EQ(rig.in(3), 5); // registers read back once the transfer is done
}

// A command written while busy is ignored: the running one ends as it
// would have, with its data.
TEST(Registers, ACommandWrittenWhileBusyIsIgnored) {
  TempDir dir;
  std::string path = formatted_disk(dir, kNone, DriveFault::none);
  ChipRig rig({path});
  rig.set_busy_reads(3);
  rig.load(1, 1, 5);
  rig.out(7, 0x20);
  EXPECT_EQ(rig.in(7), Controller::kStBusy);
  rig.out(7, 0x1F); // a restore
  rig.out(7, 0x00);
  EXPECT_EQ(rig.wait(), OK | Controller::kStDrq);
  std::vector<uint8_t> data(kSectorSize);
  for (auto& b : data) b = rig.in(0);
  EXPECT_EQ(data, pattern(5));
  EXPECT_EQ(rig.drives[0]->cyl, 1); // the restore never ran
}

// A drive that hangs: busy never falls after a drive command, and every
// register reads as status from then on; the controller test's zero
// command before it still completes.
TEST(Registers, AHungDriveStaysBusy) {
  TempDir dir;
  std::string path = formatted_disk(dir, kNone, DriveFault::hang);
  ChipRig rig({path});
  rig.out(7, 0x00);
  EXPECT_EQ(rig.in(7), OK);
  rig.out(4, 0x5A);
  EXPECT_EQ(rig.in(4), 0x5A);
  rig.load(0, 0, 0);
  rig.out(7, 0x1F);
  for (int i = 0; i < 100000; ++i) ASSERT_EQ(rig.in(i % 8), Controller::kStBusy);
  rig.out(7, 0x00);
  EXPECT_EQ(rig.in(7), Controller::kStBusy);
}

// The drive-time model, command by command from a known position: seeks
// by distance and rate, reads and writes by the slots the sector is away,
// a format from the index and one turn. With real timing, busy lasts that
// time at kReadNs a status read.
TEST(Timing, TheModelCountsSeeksRotationAndFormats) {
  TempDir dir;
  std::string path = formatted_disk(dir, kNone, DriveFault::none);
  constexpr int64_t slot = Controller::kSlotNs, turn = Controller::kTurnNs;
  struct Row {
    const char* name;
    std::function<void(ChipRig&)> op;
    int64_t ns;
  };
  const auto step = Controller::step_ns;
  const Row rows[] = {
      {"restore from cylinder 0 (rate 15)", [](ChipRig& r) { r.restore(); }, 0},
      {"seek out 3 cylinders at rate 0", [](ChipRig& r) { r.seek(3); }, 3 * step(0)},
      {"seek back 2 at rate 15",
       [](ChipRig& r) {
         r.load(1, 0, 0);
         r.out(7, 0x7F);
         r.wait();
       },
       2 * step(15)},
      {"read the sector under the heads", [](ChipRig& r) { r.read(1, 0, 0); }, slot},
      {"read it again: a whole turn", [](ChipRig& r) { r.read(1, 0, 0); }, 17 * slot},
      {"read 4 slots on", [](ChipRig& r) { r.read(1, 0, 5); }, 4 * slot + slot},
      {"write the next slot's sector", [](ChipRig& r) { r.write(1, 1, 6, pattern(0)); }, slot},
      {"scan ID", [](ChipRig& r) { int s; r.scan(0, &s); }, slot},
      {"format 9 slots before the index", [](ChipRig& r) { r.format(1, 0, interleaved(1)); }, 9 * slot + turn},
      {"format at the index", [](ChipRig& r) { r.format(1, 1, interleaved(1)); }, turn},
      {"read with the seek of the last rate", [](ChipRig& r) { r.read(3, 0, 0); }, 2 * step(15) + slot},
  };
  for (const bool real : {false, true}) {
    ChipRig rig({path});
    rig.chip->set_real_timing(real);
    rig.restore();
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.name) + (real ? ", real timing" : ""));
      const int64_t before = rig.chip->drive_time_ns();
      r.op(rig);
      EXPECT_EQ(rig.chip->drive_time_ns() - before, r.ns);
    }
    // Busy for as many reads as the time asks.
    rig.load(0, 0, 0);
    rig.out(7, 0x7F);
    int reads = 0;
    while (rig.in(7) & Controller::kStBusy) ++reads;
    EXPECT_EQ(reads, real ? int((3 * step(15) + Controller::kReadNs - 1) / Controller::kReadNs)
                          : Controller::kDefaultBusyReads);
  }
}

// The format's flag bytes reach the IDs only as the bad-block bit: a host
// cannot write an ID that is missing.
TEST(Registers, AFormatKeepsOnlyTheBadBlockBitOfEachFlag) {
  TempDir dir;
  std::string path = formatted_disk(dir, kNone, DriveFault::none);
  ChipRig rig({path});
  auto ids = interleaved(1);
  ids[2].flag = 0xC0;
  ids[3].flag = 0x40;
  EXPECT_EQ(rig.format(1, 0, ids), OK);
  EXPECT_EQ(rig.read(1, 0, 3).error, 0);
  rig.close();
  EXPECT_EQ(track_of(path, 1, 0).ids[2].flag, kIdBad);
  EXPECT_EQ(track_of(path, 1, 0).ids[3].flag, 0);
}

TEST(Registers, ErrorStaysUntilTheNextCommand) {
  TempDir dir;
  std::string path = formatted_disk(dir, {1, 1, 5, K::correctable}, DriveFault::none);
  ChipRig rig({path});
  EXPECT_EQ(rig.read(1, 1, 5).status, OK | CORR);
  rig.load(0, 0, 0); // a task-file load does not clear it
  EXPECT_EQ(rig.in(7), OK | CORR);
  rig.out(7, 0x00);
  EXPECT_EQ(rig.in(7), OK);
  EXPECT_EQ(rig.read(0, 0, 17).status, OK | ERR);
  EXPECT_EQ(rig.in(7), OK | ERR);
  EXPECT_EQ(rig.in(1), 0x10);
  EXPECT_EQ(rig.read(0, 0, 1).status, OK);
  EXPECT_EQ(rig.in(1), 0);
}

TEST(Registers, WriteFaultOfASectorClearsWhenTheDriveIsSelectedAgain) {
  TempDir dir;
  std::string path = formatted_disk(dir, {3, 0, 7, K::write_fault}, DriveFault::none);
  ChipRig rig({path});
  EXPECT_EQ(rig.write(3, 0, 7, pattern(1)), OK | WF);
  EXPECT_EQ(rig.in(7), OK | WF); // seen again by the status decode
  rig.load(3, 0, 8);
  EXPECT_EQ(rig.in(7), OK); // the next task-file load goes through
}

// A read's sector taken as the program takes it (one string read of the
// data register) or partly a byte at a time: the same bytes, DRQ up until
// the last one, whether the sector comes from the buffer (a defect's) or
// straight from the image.
TEST(Transfer, AStringReadGivesTheSectorAsByteReadsDo) {
  struct Row {
    const char* name;
    Defect defect;
    uint8_t status; // after the transfer
    size_t by_byte;  // bytes read one at a time first
  };
  const Row rows[] = {
      {"plain, one string", kNone, OK, 0},
      {"plain, bytes then a string", kNone, OK, 100},
      {"plain, a byte short of the end", kNone, OK, kSectorSize - 1},
      {"corrected, one string", {1, 1, 5, K::correctable}, OK | CORR, 0},
      {"corrected, bytes then a string", {1, 1, 5, K::correctable}, OK | CORR, 100},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    std::string path = formatted_disk(dir, row.defect, DriveFault::none);
    ChipRig rig({path});
    rig.read(1, 1, 4); // the image's piece in use, as in a walk
    rig.load(1, 1, 5);
    rig.out(7, 0x20);
    EXPECT_EQ(rig.wait(), row.status | Controller::kStDrq);
    std::vector<uint8_t> data(kSectorSize);
    for (size_t i = 0; i < row.by_byte; ++i) data[i] = rig.in(0);
    EXPECT_EQ(rig.in(7), row.status | Controller::kStDrq);
    rig.bus().ins(ChipRig::kBase, data.data() + row.by_byte, kSectorSize - row.by_byte);
    EXPECT_EQ(data, pattern(5));
    EXPECT_EQ(rig.in(7), row.status);
    EXPECT_EQ(rig.in(0), 0); // the transfer is over
  }
}

// A string read of the data register while busy reads as status, a
// byte at a time counting the delay down, as single reads do; the sector
// follows once busy has fallen.
TEST(Transfer, AStringReadWhileBusyReadsAsStatus) {
  TempDir dir;
  std::string path = formatted_disk(dir, kNone, DriveFault::none);
  ChipRig rig({path});
  rig.read(1, 1, 4);
  rig.set_busy_reads(3);
  rig.load(1, 1, 5);
  rig.out(7, 0x20);
  std::vector<uint8_t> data(kSectorSize + 4);
  rig.bus().ins(ChipRig::kBase, data.data(), data.size());
  EXPECT_EQ(data[0], Controller::kStBusy);
  EXPECT_EQ(data[2], Controller::kStBusy);
  EXPECT_EQ(std::vector<uint8_t>(data.begin() + 3, data.end() - 1), pattern(5));
  EXPECT_EQ(data.back(), 0); // past the sector: no transfer open
  EXPECT_EQ(rig.in(7), OK);
}

// Another process cuts the image short after a read's command and before
// the program takes the sector: the transfer still ends (the copy's fault
// is caught), with uncorrectable data and the host's cause; the sectors
// still there read.
TEST(Transfer, AnImageCutShortBeforeTheSectorIsTakenFailsTheRead) {
  TempDir dir;
  std::string path = formatted_disk(dir, kNone, DriveFault::none);
  ChipRig rig({path});
  EXPECT_EQ(rig.read(3, 1, 4).status, OK);
  rig.load(3, 1, 5);
  rig.out(7, 0x20);
  EXPECT_EQ(rig.wait(), OK | Controller::kStDrq);
  std::filesystem::resize_file(path, 2 * 2 * kTrackBytes); // cylinders 2 and 3 gone
  std::vector<uint8_t> data(kSectorSize);
  rig.bus().ins(ChipRig::kBase, data.data(), data.size());
  EXPECT_EQ(rig.in(7), OK | ERR);
  EXPECT_EQ(rig.in(1), Controller::kErUncorr);
  EXPECT_NE(rig.bus().take_host_fault().find("cannot read"), std::string::npos);
  EXPECT_EQ(rig.read(1, 1, 5).data, pattern(5));
}

TEST(Bus, OnlyTheEightPortsAtTheBaseAnswer) {
  TempDir dir;
  std::string path = formatted_disk(dir, kNone, DriveFault::none);
  ChipRig rig({path});
  // The controller test: the cylinder register keeps what was written.
  rig.out(4, 0x5A);
  EXPECT_EQ(rig.in(4), 0x5A);
  for (uint16_t port : {0x2FF, 0x308, 0x310, 0x3F4, 0x0, 0xFFFF}) {
    SCOPED_TRACE(port);
    rig.bus().out(port, 0xA5);
    EXPECT_EQ(rig.bus().in(port), 0xFF);
  }
  EXPECT_EQ(rig.in(4), 0x5A);
}

TEST(ScanId, ReadsTheNextIdIntoTheRegistersWithoutSeeking) {
  TempDir dir;
  std::string path = formatted_disk(dir, kNone, DriveFault::none);
  ChipRig rig({path});
  rig.format(2, 1, interleaved(4));
  // The heads stay on cylinder 2 while the registers are loaded for 0.
  rig.load(0, 1, 0);
  int sec;
  EXPECT_EQ(rig.scan(1, &sec), OK); // slot 0 after the format
  EXPECT_EQ(sec, 0);
  EXPECT_EQ(rig.in(4), 2);
  EXPECT_EQ(rig.in(6) & 0x0F, 1);
  EXPECT_EQ(rig.scan(1, &sec), OK);
  EXPECT_EQ(sec, interleaved(4)[1].sec);
  // After a seek to an unformatted cylinder there is no ID to read.
  std::string blank = dir / "blank.img";
  make_image(blank, 4, 2);
  ChipRig fresh({blank});
  EXPECT_EQ(fresh.scan(0, &sec), OK | ERR);
  EXPECT_EQ(fresh.error(), 0x10);
}

TEST(ScanId, MeasuresEveryInterleaveFactor) {
  TempDir dir;
  std::string path = dir / "d.img";
  make_image(path, 2, 2);
  ChipRig rig({path});
  for (int f = 1; f <= 16; ++f) {
    SCOPED_TRACE(f);
    ASSERT_EQ(rig.format(1, 0, interleaved(f)), OK);
    const auto ids = interleaved(f);
    // From just before a's ID, the pair is f IDs apart.
    for (int a = 0; a + 1 < kSectorsPerTrack; ++a) {
      const int before = (rig.drives[0]->disk()->track(1, 0).slot_of(a) + 16) % 17;
      rig.read(1, 0, ids[size_t(before)].sec);
      EXPECT_EQ(rig.ilvdist(0, a, a + 1), f) << "pair " << a;
    }
    // Pair after pair, as the interleave measurement goes: each pair
    // leaves the heads just past its second ID, so the next pair's first
    // scan needs 17 IDs and gives up after 16; the pair after that starts
    // one ID before its first sector and needs f + 1 scans, which the
    // limit of 16 allows up to f = 15.
    rig.format(1, 0, ids);
    for (int a = 0; a + 1 < kSectorsPerTrack; ++a) {
      const int want = a == 0 ? f : (a % 2 == 0 && f < 16) ? f : 0;
      EXPECT_EQ(rig.ilvdist(0, a, a + 1), want) << "pair " << a << " in a row";
    }
    EXPECT_EQ(measured_interleave(rig.drives[0]->disk()->track(1, 0)), f);
  }
}

TEST(ScanId, FailsWhenTheHeadsHaveJustPassedTheWantedId) {
  TempDir dir;
  std::string path = dir / "d.img";
  make_image(path, 2, 2);
  ChipRig rig({path});
  rig.format(0, 0, interleaved(7));
  ASSERT_EQ(rig.read(0, 0, 4).status, OK); // leaves the heads just past 4
  EXPECT_EQ(rig.ilvdist(0, 4, 5), 0);
  EXPECT_EQ(rig.ilvdist(0, 4, 5), 7); // one ID later it is ahead again
}

TEST(ScanId, ABadBlockIdPassesWithItsError) {
  TempDir dir;
  std::string path = dir / "d.img";
  make_image(path, 2, 2);
  ChipRig rig({path});
  auto ids = interleaved(1);
  ids[6].flag = kIdBad; // sector 6
  rig.format(0, 1, ids);
  int sec;
  for (int k = 0; k < 6; ++k) rig.scan(1, &sec);
  EXPECT_EQ(rig.scan(1, &sec), OK | ERR);
  EXPECT_EQ(rig.error(), 0x80);
  EXPECT_EQ(sec, 6);
  EXPECT_EQ(rig.ilvdist(1, 5, 6), 1);
  EXPECT_EQ(rig.ilvdist(1, 6, 7), 0); // just past 6
  EXPECT_EQ(rig.ilvdist(1, 6, 7), 1); // the bad ID counts
  // Reading or writing it is refused.
  EXPECT_EQ(rig.read(0, 1, 6).error, 0x80);
  EXPECT_EQ(rig.write(0, 1, 6, pattern(0)), OK | ERR);
  EXPECT_EQ(rig.error(), 0x80);
}

TEST(Rotation, ReadsAndWritesLeaveTheHeadsJustPastTheirSector) {
  TempDir dir;
  std::string path = dir / "d.img";
  make_image(path, 2, 2);
  ChipRig rig({path});
  const auto ids = interleaved(7); // sector s lies in slot 7s mod 17
  rig.format(0, 1, ids);
  struct Step {
    const char* what;
    std::function<void()> run;
    int next_slot; // the slot whose ID the next scan of head 0 reads
  };
  // Each step's check scans one ID, which moves the angle on by one.
  const Step steps[] = {
      {"format ends at the index", [&] { rig.format(0, 0, ids); }, 0},
      {"read of 10 (slot 2)", [&] { rig.read(0, 0, 10); }, 3},
      {"write of 16 (slot 10)", [&] { rig.write(0, 0, 16, pattern(2)); }, 11},
      {"seeks keep the angle", [&] { rig.seek(1), rig.seek(0); }, 12},
      {"one angle for all heads: 4 (slot 11) on head 1", [&] { rig.read(0, 1, 4); }, 12},
      {"a missing sector costs whole turns", [&] { rig.read(0, 0, 20); }, 13},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.run();
    int sec = -1;
    EXPECT_EQ(rig.scan(0, &sec), OK);
    EXPECT_EQ(sec, ids[size_t(s.next_slot)].sec);
  }
}

TEST(Cartridges, ChangeTakesTheNextAndWrapsAround) {
  TempDir dir;
  std::string a = dir / "a.img", b = dir / "b.img";
  make_image(a, 2, 2);
  make_image(b, 3, 2);
  ChipRig rig({a, "-", b});
  rig.format(0, 0, interleaved(1));
  rig.write(0, 0, 1, pattern(1));
  Drive& d = *rig.drives[0];
  // The operator's change, which the machine tells the chip of.
  auto change = [&] {
    d.change();
    rig.chip->drive_changed();
  };
  change();
  rig.load(0, 0, 1);
  EXPECT_EQ(rig.in(7), 0); // not ready
  change();
  EXPECT_EQ(rig.read(0, 0, 1).error, 0x10); // b is unformatted
  change();
  EXPECT_EQ(rig.read(0, 0, 1).data, pattern(1));
}

} // namespace
} // namespace rz::test
