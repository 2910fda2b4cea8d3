// Faults the program must survive without losing what it acknowledged:
// kills and Ctrl-C in the middle of the long commands, and host files
// that fill up, turn read-only or fail.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/ack_log.h"
#include "platform/disk_defs.h"
#include "platform/disk_image.h"
#include "platform/file_io.h"
#include "platform/machine.h"
#include "platform/track_format.h"
#include "tests/support/child.h"
#include "tests/support/faulty_io.h"
#include "tests/support/paced_child.h"
#include "tests/support/session.h"

namespace rz::test {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string kProgram = std::string(kBinaryDir) + "/rivuzaz";
const std::string kTool = std::string(kBinaryDir) + "/rivuzaz-disk";

// Set-up answers: base, drive count and file name by default, drive type
// 1, no driver and no power-down file update.
constexpr const char* kSetup = "\n\n\n1\n\n\n";

// A small disk of three units behind two alternate tracks.
constexpr const char* kSmallCnf = "SMALL 30x4:29:15:29:3:5:2\n30:0:1\n30:1:2\n-1:0:4\n0\n";

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Files a failed replace may leave beside the image.
std::vector<std::string> leftovers(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().string().find(".tmp") != std::string::npos) found.push_back(e.path().string());
  return found;
}

// Opens the image as the emulator does: empty, or why it does not load.
std::string load_error(const std::string& image) {
  std::string error;
  return DiskImage::open(image, DiskImage::Access::read_write, posix_io(), &error) ? "" : error;
}

// A whole session of the real program on the image, in its folder.
ChildResult session(const std::string& dir, const std::string& image, const std::string& commands) {
  ChildSpec c;
  c.program = kProgram;
  c.args = {"--disk0", image};
  c.cwd = dir;
  c.input = kSetup + commands;
  return run_child(c);
}

// A disk folder with a configuration file and a new image in it.
struct Disk {
  // The image goes into the folder `sub` of the disk folder when given.
  Disk(int cylinders, int heads, const char* cnf, const std::string& sub = "")
      : image(dir / (sub.empty() ? "" : sub + "/") + "disk.img"), heads(heads) {
    fs::create_directories(fs::path(image).parent_path());
    make_image(image, cylinders, heads);
    write_file(dir / "RIVUZAZ.CNF", cnf);
  }
  // Runs a session that must end with status 0.
  void prepare(const std::string& commands) {
    ChildResult r = session(dir.path(), image, commands + "EXIT\n");
    ASSERT_TRUE(r.exited && r.status == 0) << r.describe() << "\n" << r.err;
  }
  int64_t block(int cyl, int head, int sec) const { return (int64_t(cyl) * heads + head) * kSectorsPerTrack + sec; }
  TempDir dir;
  std::string image;
  int heads;
};

// The hexadecimal part of DUMP's first line for these bytes.
std::string dump_head(const std::vector<uint8_t>& b) {
  std::string s = "0000 ";
  char hex[4];
  for (int k = 0; k < 16; ++k) {
    std::snprintf(hex, sizeof hex, "%c%02x", k == 8 ? '-' : ' ', b[size_t(k)]);
    s += hex;
  }
  return s;
}

// After a fault: the image loads, nothing of it is left half-replaced,
// and a new session reaches its prompt and dumps a sector with the bytes
// the image holds.
void expect_usable(Disk& d, int cyl, int head, int sec) {
  EXPECT_EQ(load_error(d.image), "");
  EXPECT_EQ(leftovers(d.dir.path()), std::vector<std::string>{});
  const std::string dump = "DUMP " + std::to_string(cyl) + " " + std::to_string(head) + " " + std::to_string(sec);
  ChildResult r = session(d.dir.path(), d.image, dump + "\nEXIT\n");
  EXPECT_TRUE(r.exited && r.status == 0) << r.describe();
  EXPECT_EQ(r.err, "");
  EXPECT_THAT(r.out, HasSubstr("Cmd: "));
  EXPECT_THAT(r.out, HasSubstr(dump_head(read_block(d.image, d.block(cyl, head, sec)))));
}

// SIGKILL at seeded moments of each long write: every sector the
// controller had acknowledged is in the image, and the disk still works.
// The program is paced by its acknowledgement log, so "the moment after
// log line N" is a place in the command, not a time. The image sits in a
// folder of long names so that each log line is long and the log's pipe
// holds only a few: the kill lands within a few writes of line N.
TEST(Kill, EveryAcknowledgedSectorSurvivesAndTheDiskStillWorks) {
  const char* const commands[] = {"FORMAT ALL\nYES\n", "WRTCHK ALL\nYES\n", "INIT ALL\nYES\n\n\n\n"};
  const unsigned seeds[] = {11, 23, 37, 41, 59};
  auto prepared = [] {
    auto d = std::make_unique<Disk>(30, 4, kSmallCnf, std::string(240, 'k') + "/" + std::string(240, 'k'));
    d->prepare("CLEARAST\nFORMAT ALL\nYES\nINIT 1\nYES\nONE\n");
    return d;
  };
  auto spec = [](Disk& d, const char* command) {
    PacedSpec c;
    c.program = kProgram;
    c.args = {"--disk0", d.image};
    c.cwd = d.dir.path();
    c.input = std::string(kSetup) + command;
    c.keep_input_open = true; // afterwards the program waits at its prompt
    c.ack_log = d.dir / "ack.log";
    c.time_limit_seconds = 10;
    return c;
  };
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    // A run to the end tells how many log lines the command writes.
    auto whole = prepared();
    PacedSpec c = spec(*whole, command);
    c.triggers = {{"Cmd: ", 0, 0}, {"Cmd: ", 0, SIGKILL}};
    PacedResult full = run_paced(c);
    ASSERT_EQ(full.fired_out.size(), 2u) << full.describe() << "\n" << full.err;
    EXPECT_EQ(check_ack_log(c.ack_log), std::vector<std::string>{});
    ASSERT_GT(full.ack_lines, 10);

    for (unsigned seed : seeds) {
      std::mt19937 rng(seed);
      const long at = std::uniform_int_distribution<long>(1, full.ack_lines)(rng);
      SCOPED_TRACE("seed " + std::to_string(seed) + ": killed after acknowledgement log line " +
                   std::to_string(at) + " of " + std::to_string(full.ack_lines));
      auto d = prepared();
      c = spec(*d, command);
      c.triggers = {{"", at, SIGKILL}};
      PacedResult r = run_paced(c);
      ASSERT_TRUE(!r.exited && r.status == SIGKILL && !r.timed_out) << r.describe() << "\n" << r.err;
      EXPECT_EQ(check_ack_log(c.ack_log), std::vector<std::string>{});
      expect_usable(*d, 12, 2, 5); // in unit 1
    }
  }
}

// One unit of 2046 tracks: long enough that a command paced by its output
// cannot reach its end in the lead it has over the test.
constexpr const char* kLongCnf = "LONG 1024x2:1023:512:1023:1:0:4\n-1:0:32\n0\n";

// Ctrl-C in the middle of each long command: the command stops short of
// its end, the program is back at its prompt and goes on (DISPLAY, then
// EXIT with status 0), and the image still loads in a new session.
TEST(CtrlC, EachLongCommandStopsAndTheProgramGoesOn) {
  struct Row {
    const char* name;
    std::string prepare; // an earlier session, ended by EXIT
    std::string command;
    std::vector<PacedTrigger> triggers;
    std::vector<std::string> not_reached; // output the whole command would show
    std::string shown;                    // in the output after the break
  };
  const std::string formatted = "CLEARAST\nFORMAT 0\nYES\n";
  const Row rows[] = {
      {"FORMAT", "", "FORMAT 0\nYES\n", {{"Cyl:   4", 0, SIGINT}}, {"Cyl: 1023"}, ""},
      {"RDCHK", formatted, "RDCHK 0\n", {{"Cyl:   4", 0, SIGINT}}, {"Cyl: 1023"}, ""},
      {"WRTCHK",
       formatted,
       "WRTCHK 0\nYES\n",
       {{"Checking pattern # 1", 0, 0}, {"Cyl:   4", 0, SIGINT}},
       {"Checking pattern # 2"},
       ""},
      // CLEARAST works silently on the alternate area: it is paced by its
      // acknowledgements. Stopped, it has not emptied the table.
      {"CLEARAST",
       formatted + "BADSECTOR 5 0 3\nBADSECTOR 6 1 4\n",
       "CLEARAST\nYES\n",
       {{"", 20, SIGINT}},
       {},
       "1\t5\t0\t3\n2\t6\t1\t4\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Disk d(1024, 2, kLongCnf);
    if (!row.prepare.empty()) d.prepare(row.prepare);
    PacedSpec c;
    c.program = kProgram;
    c.args = {"--disk0", d.image};
    c.cwd = d.dir.path();
    c.input = kSetup + row.command + "DISPLAY\nEXIT\n";
    c.triggers = row.triggers;
    c.ack_log = d.dir / "ack.log";
    c.time_limit_seconds = 20;
    PacedResult r = run_paced(c);
    ASSERT_EQ(r.fired_out.size(), row.triggers.size()) << r.describe() << "\n" << r.out.substr(0, 3000);
    EXPECT_TRUE(r.exited && r.status == 0) << r.describe() << "\n" << r.err;
    const std::string after = r.out.substr(r.fired_out.back());
    EXPECT_THAT(after, HasSubstr("\nCmd: ** Drive parameters **"));
    EXPECT_THAT(after, HasSubstr(row.shown));
    for (const std::string& text : row.not_reached) EXPECT_THAT(r.out, Not(HasSubstr(text)));
    EXPECT_EQ(check_ack_log(c.ack_log), std::vector<std::string>{});
    expect_usable(d, 3, 1, 5); // the unit's first cylinder after the alternate area
  }
}

// Ctrl-C while EXIT saves a table of many new entries: the program still
// ends with status 0 and the disk opens in the next session. (The marking
// makes no break poll, so the save may finish; either way nothing is
// left half-written.)
TEST(CtrlC, DuringTheSaveAtExitTheProgramEndsWithStatusZero) {
  Disk d(1024, 2, kLongCnf);
  d.prepare("CLEARAST\nFORMAT 0\nYES\n");
  std::string bad;
  for (int cyl = 10; cyl < 70; ++cyl)
    bad += "BADSECTOR " + std::to_string(cyl) + " " + std::to_string(cyl % 2) + " 4\n";
  ChildSpec c;
  c.program = kProgram;
  c.args = {"--disk0", d.image};
  c.cwd = d.dir.path();
  c.input = kSetup + bad + "EXIT\n";
  c.steps = {{"Marking sectors found in AST\n", true, ""}};
  c.time_limit_seconds = 20;
  ChildResult r = run_child(c);
  EXPECT_EQ(r.steps_done, 1);
  EXPECT_TRUE(r.exited && r.status == 0) << r.describe() << "\n" << r.err;
  expect_usable(d, 3, 1, 5);
}

// A file-size limit makes writes past it fail with EFBIG. Neither program
// may die of SIGXFSZ: the program reports a write fault and goes on, the
// tool reports the file and leaves no half-made file behind.
TEST(FileSizeLimit, AWritePastItIsAWriteFaultAndTheSessionGoesOn) {
  Disk d(30, 4, kSmallCnf);
  PacedSpec c;
  c.program = kProgram;
  c.args = {"--disk0", d.image};
  c.cwd = d.dir.path();
  c.input = std::string(kSetup) + "CLEARAST\nFORMAT ALL\nYES\nDISPLAY\nEXIT\n";
  c.file_size_limit = 40 * kTrackBytes + 1000; // inside track 40: cylinder 10, head 0, in unit 1
  PacedResult r = run_paced(c);
  ASSERT_TRUE(r.exited && r.status == 0) << r.describe() << "\n" << r.err;
  EXPECT_THAT(r.out, HasSubstr("Formatting logical drive 1...\n\rCyl:   8\rCyl:   9\rCyl:  10\n"));
  EXPECT_THAT(r.out, Not(HasSubstr("Formatting logical drive 2")));
  EXPECT_THAT(r.out, HasSubstr("** Drive parameters **")); // the session went on
  EXPECT_THAT(r.err, HasSubstr("\aWrite fault error\n"));
  EXPECT_THAT(r.err, HasSubstr("\aFormat error - aborting\n"));
  EXPECT_THAT(r.err, EndsWith("rivuzaz: " + d.image + ": cannot write: File too large\n"));
  EXPECT_EQ(load_error(d.image), "");
  EXPECT_TRUE(track_of(d.image, 9, 3).formatted);
  EXPECT_FALSE(track_of(d.image, 10, 0).formatted); // the failed format left it as it was
}

TEST(FileSizeLimit, TheToolRefusesAndLeavesNoHalfFile) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    long long limit;
    std::string error;
  };
  const Row rows[] = {
      {"a description that grows past the limit", {"defect", "disk.img", "3", "1", "4", "uncorrectable"}, 100,
       "rivuzaz-disk: disk.img.json: cannot write: File too large\n"},
      {"an image larger than the limit", {"create", "big.img", "--cylinders", "100", "--heads", "4"}, 100000,
       "rivuzaz-disk: big.img: cannot create: File too large\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Disk d(30, 4, kSmallCnf);
    const std::string before = slurp(d.image + ".json");
    PacedSpec c;
    c.program = kTool;
    c.args = row.args;
    c.cwd = d.dir.path();
    c.file_size_limit = row.limit;
    PacedResult r = run_paced(c);
    EXPECT_TRUE(r.exited && r.status == 1) << r.describe();
    EXPECT_EQ(r.err, row.error);
    EXPECT_EQ(slurp(d.image + ".json"), before);
    EXPECT_EQ(leftovers(d.dir.path()), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(d.dir / "big.img"));
    EXPECT_FALSE(fs::exists(d.dir / "big.img.trk"));
  }
}

// The image's host file fails under a running session (in-process, through
// the file seam). What the user sees: the controller's error for the
// sector or track (a write fault for a failed write, uncorrectable data
// for a failed read) and what the command makes of it, the session goes
// on, and at the end one line names the host file and the cause.
TEST(HostFileFaults, EachIsAControllerErrorThenTheCauseAndTheDiskStillLoads) {
  using F = FaultyIo;
  const int64_t track40 = 40LL * kTrackBytes; // cylinder 10, head 0: unit 1
  const std::string formatted = "CLEARAST\nFORMAT ALL\nYES\n";
  struct Row {
    const char* name;
    std::string prepare; // an earlier session on the real files
    FaultyIo::Fault fault;
    std::string commands;
    std::vector<std::string> shown, not_shown; // standard output and error together
    std::string cause;
    std::function<void(Disk&)> check;
  };
  const Row rows[] = {
      {"the host disk fills up in the middle of a track format",
       "",
       {.call = F::kPwrite, .err = ENOSPC, .file = "disk.img", .from = track40, .half_first = true},
       formatted + "EXIT\n",
       {"Formatting logical drive 1...\n\rCyl:   8\rCyl:   9\rCyl:  10\n", "\aWrite fault error\n",
        "\aFormat error - aborting\n"},
       {"Formatting logical drive 2"},
       "cannot write: No space left on device",
       [](Disk& d) {
         EXPECT_TRUE(track_of(d.image, 9, 3).formatted);
         EXPECT_FALSE(track_of(d.image, 10, 0).formatted);
       }},
      {"the host disk fills up when the track's format is recorded",
       "",
       {.call = F::kPwrite, .err = ENOSPC, .file = "disk.img.trk", .from = track_record_offset({30, 4}, 10, 0)},
       formatted + "EXIT\n",
       {"\rCyl:  10\n", "\aWrite fault error\n", "\aFormat error - aborting\n"},
       {"Formatting logical drive 2"},
       "cannot write: No space left on device",
       [](Disk& d) { EXPECT_FALSE(track_of(d.image, 10, 0).formatted); }},
      // A write fault ends the check at once; the sector it hit is listed
      // and the table is written, but its track cannot be marked on the
      // full disk: giving up costs only the flags.
      {"the host disk fills up during WRTCHK",
       formatted,
       {.call = F::kPwrite, .err = ENOSPC, .file = "disk.img", .from = track40},
       "WRTCHK 1\nYES\nEXIT\nNO\n",
       {"Bad sector at Cyl 10, Head 0, Sector 0: appended to AST\n", "\aWrite fault error\n",
        "\aCan't mark bad blocks. Try again (YES/NO) [NO]: "},
       {"Sector 1: appended", "Checking pattern # 2"},
       "cannot write: No space left on device",
       [](Disk& d) {
         ChildResult r = session(d.dir.path(), d.image, "DISPLAY\nEXIT\n");
         EXPECT_THAT(r.out, HasSubstr("\n1\t10\t0\t0\n\nCmd: "));
         EXPECT_FALSE(kept_copy(d.image));
       }},
      {"the host file system turns read-only before INIT",
       formatted,
       {.call = F::kPwrite, .err = EROFS, .file = "disk.img"},
       "INIT 1\nYES\nEXIT\nNO\n",
       {"\aWrite fault error\n", "\aCan't write boot record\n", "\aCan't write AST.  Try again (YES/NO) [NO]: "},
       {"Volume name"},
       "cannot write: Read-only file system",
       nullptr},
      {"half a track of the host file cannot be read during RDCHK",
       formatted,
       {.call = F::kPread, .err = EIO, .file = "disk.img", .from = track40, .to = track40 + 8 * kSectorSize},
       "RDCHK 1\nEXIT\n",
       {"Bad sector at Cyl 10, Head 0, Sector 0: appended to AST\n",
        "Bad sector at Cyl 10, Head 0, Sector 7: appended to AST\n", "\aUncorrectable data error\n",
        "Marking sectors found in AST\n"},
       {"Sector 8: appended", "Bad sector at Cyl 10, Head 1", "Can't"},
       "cannot read: Input/output error",
       [](Disk& d) {
         // EXIT mapped the failing sectors out.
         for (const SectorId& id : track_of(d.image, 10, 0).ids)
           EXPECT_EQ(id.flag, id.sec < 8 ? kIdBad : 0) << int(id.sec);
       }},
      // Every sector of the track listed: nothing is left to measure its
      // interleave on, and the save still goes through.
      {"a whole track of the host file cannot be read during RDCHK",
       formatted,
       {.call = F::kPread, .err = EIO, .file = "disk.img", .from = track40, .to = track40 + kTrackBytes},
       "RDCHK 1\nEXIT\n",
       {"Bad sector at Cyl 10, Head 0, Sector 0: appended to AST\n",
        "Bad sector at Cyl 10, Head 0, Sector 16: appended to AST\n", "Marking sectors found in AST\n"},
       {"Bad sector at Cyl 10, Head 1", "Can't"},
       "cannot read: Input/output error",
       [](Disk& d) {
         const TrackFormat t = track_of(d.image, 10, 0);
         for (const SectorId& id : t.ids) EXPECT_EQ(id.flag, kIdBad) << int(id.sec);
         EXPECT_EQ(measured_interleave(t), 7);
         ChildResult r = session(d.dir.path(), d.image, "DISPLAY\nEXIT\n");
         EXPECT_THAT(r.out, HasSubstr("1\t10\t0\t0\n"));
         EXPECT_THAT(r.out, HasSubstr("17\t10\t0\t16\n"));
       }},
      {"the table's block fails once at EXIT and the retry writes it",
       formatted,
       {.call = F::kPwrite, .err = EIO, .file = "disk.img", .from = 0, .to = kSectorSize, .times = 1},
       "BADSECTOR 10 0 3\nEXIT\nYES\n",
       {"Marking sectors found in AST\n", "\aWrite fault error\n", "\aCan't write AST.  Try again (YES/NO) [NO]: "},
       {},
       "cannot write: Input/output error",
       [](Disk& d) {
         ChildResult r = session(d.dir.path(), d.image, "DISPLAY\nEXIT\n");
         EXPECT_THAT(r.out, HasSubstr("1\t10\t0\t3\n"));
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Disk d(30, 4, kSmallCnf);
    if (!row.prepare.empty()) d.prepare(row.prepare);
    const std::string sidecar = slurp(d.image + ".json");
    FaultyIo io;
    io.faults = {row.fault};
    {
      Session s(kSetup + row.commands);
      write_file(s.dir / "RIVUZAZ.CNF", kSmallCnf);
      s.opt.disk0 = {d.image};
      s.opt.io = &io;
      EXPECT_EQ(s.run(), 0);
      const std::string seen = s.out() + s.err();
      for (const std::string& text : row.shown) EXPECT_THAT(seen, HasSubstr(text));
      for (const std::string& text : row.not_shown) EXPECT_THAT(seen, Not(HasSubstr(text)));
      EXPECT_EQ(s.machine->closing_note(), "rivuzaz: " + d.image + ": " + row.cause);
    }
    EXPECT_GT(io.failed, 0);
    EXPECT_EQ(load_error(d.image), "");
    EXPECT_EQ(slurp(d.image + ".json"), sidecar);
    if (row.check) row.check(d);
  }
}

// An image on a read-only file system cannot be opened for the drive:
// the program does not start, with one line naming the file.
TEST(HostFileFaults, AReadOnlyImageIsRefusedAtTheStart) {
  TempDir dir;
  const std::string image = dir / "disk.img";
  make_image(image, 30, 4);
  FaultyIo io;
  io.faults = {{.call = FaultyIo::kOpenWrite, .err = EROFS, .file = "disk.img"}};
  MachineOptions opt;
  opt.disk0 = {image};
  opt.io = &io;
  std::string error;
  EXPECT_EQ(Machine::open(opt, &error), nullptr);
  EXPECT_EQ(error, "rivuzaz: " + image + ": cannot open: Read-only file system");
}

// The description file is replaced through a temporary file: whichever
// step fails, the old description stands whole and no temporary is left.
TEST(HostFileFaults, AFailedDescriptionReplaceKeepsTheOldOne) {
  using F = FaultyIo;
  struct Row {
    const char* name;
    FaultyIo::Fault fault;
    std::string error;
  };
  const Row rows[] = {
      {"the disk fills up half way through",
       {.call = F::kPwrite, .err = ENOSPC, .half_first = true},
       "cannot write: No space left on device"},
      {"the file system is read-only", {.call = F::kOpenWrite, .err = EROFS}, "cannot create: Read-only file system"},
      {"the flush fails", {.call = F::kFsync, .err = EIO}, "cannot write: Input/output error"},
      {"the replace fails",
       {.call = F::kRename, .err = EIO, .file = "disk.img.json"},
       "cannot write: Input/output error"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const std::string image = dir / "disk.img";
    make_image(image, 30, 4);
    const std::string before = slurp(image + ".json");
    FaultyIo io;
    std::string error;
    auto img = DiskImage::open(image, DiskImage::Access::read_write, io, &error);
    ASSERT_TRUE(img) << error;
    io.faults = {row.fault};
    DiskSpec spec = img->spec();
    for (int cyl = 0; cyl < 30; ++cyl) set_defect(spec, {cyl, 1, 4, DefectKind::uncorrectable});
    EXPECT_THAT(img->save_spec(spec), HasSubstr(row.error));
    EXPECT_GT(io.failed, 0);
    EXPECT_EQ(img->spec().defects.size(), 0u); // the running image keeps the old description too
    img.reset();
    EXPECT_EQ(slurp(image + ".json"), before);
    EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{});
    EXPECT_EQ(load_error(image), "");
  }
}

} // namespace
} // namespace rz::test
