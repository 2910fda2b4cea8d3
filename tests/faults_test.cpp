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
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ast/astrec.h"
#include "emu/disk_defs.h"
#include "emu/disk_image.h"
#include "platform/file_io.h"
#include "emu/machine.h"
#include "formats/track_record.h"
#include "tests/support/ack_log_check.h"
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
using ::testing::StartsWith;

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

// What standard error holds after the first report of `error`: its name
// line, the register names and the dump of the registers.
std::string after_report(const std::string& err, const std::string& error) {
  size_t at = err.find("\a" + error + " error\nhpdat\thperr\thpsc\thpsec\thpcl\thpch\thpsdh\thpcsr\n");
  for (int line = 0; line < 3 && at != std::string::npos; ++line)
    if ((at = err.find('\n', at)) != std::string::npos) ++at;
  return at == std::string::npos ? "(no \"" + error + " error\" report)" : err.substr(at);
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

// A file-size limit makes writes past it fail with EFBIG. The program must
// not die of SIGXFSZ: the write is a failure of the host, not of the disk,
// so the command ends at it with the cause, nothing is listed for it, the
// session goes on and the program's status says so at the end.
TEST(FileSizeLimit, AWritePastItEndsTheCommandWithTheCauseAndListsNothing) {
  struct Row {
    const char* name;
    std::string prepare, commands; // an earlier session without the limit; the one under it
    std::vector<std::string> shown, not_shown;
  };
  const Row rows[] = {
      {"FORMAT", "CLEARAST\n", "FORMAT ALL\nYES\n",
       {"Formatting logical drive 1...\n\rCyl:   8\rCyl:   9\rCyl:  10\n"},
       {"Formatting logical drive 2", "Format error"}},
      {"WRTCHK", "CLEARAST\nFORMAT ALL\nYES\n", "WRTCHK 1\nYES\n",
       {"Checking pattern # 1\n\rCyl:   8\rCyl:   9\rCyl:  10\n"},
       {"Checking pattern # 2"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Disk d(30, 4, kSmallCnf);
    d.prepare(row.prepare);
    PacedSpec c;
    c.program = kProgram;
    c.args = {"--disk0", d.image};
    c.cwd = d.dir.path();
    c.input = kSetup + row.commands + "DISPLAY\nEXIT\n";
    c.file_size_limit = 40 * kTrackBytes + 1000; // inside track 40: cylinder 10, head 0, in unit 1
    PacedResult r = run_paced(c);
    const std::string cause = "rivuzaz: " + d.image + ": cannot write: File too large\n";
    EXPECT_TRUE(r.exited && r.status == 3) << r.describe() << "\n" << r.err;
    for (const std::string& text : row.shown) EXPECT_THAT(r.out, HasSubstr(text));
    for (const std::string& text : row.not_shown) EXPECT_THAT(r.out + r.err, Not(HasSubstr(text)));
    EXPECT_EQ(after_report(r.err, "Write fault"), cause + "** Aborting **\n" + cause);
    EXPECT_THAT(r.out, Not(HasSubstr("Bad sector at")));
    EXPECT_THAT(r.out, HasSubstr("\nAST is empty\n\nCmd: ")); // the session went on
    EXPECT_EQ(read_block(d.image, 0)[kRecCount], 0);       // and EXIT saved nothing new
    EXPECT_EQ(load_error(d.image), "");
    EXPECT_FALSE(kept_copy(d.image));
    EXPECT_FALSE(track_of(d.image, 10, 0).ids[0].flag);
  }
}

// The counts of an intermittent defect reach the description only at the
// end, after the last command: a failure there is said in the closing note
// and counts for the status all the same. (The disk has no table, so EXIT
// writes nothing to the image.)
TEST(FileSizeLimit, ADescriptionThatCannotBeSavedAtTheEndGivesStatusThree) {
  Disk d(30, 4, kSmallCnf);
  add_defect(d.image, 10, 0, 3, DefectKind::intermittent, 2);
  d.prepare("FORMAT 1\nYES\n");
  const std::string before = slurp(d.image + ".json");
  PacedSpec c;
  c.program = kProgram;
  c.args = {"--disk0", d.image};
  c.cwd = d.dir.path();
  c.input = std::string(kSetup) + "DUMP 10 0 3\nEXIT\n"; // one read: the count moves
  c.file_size_limit = 100;                                // less than the description
  PacedResult r = run_paced(c);
  EXPECT_TRUE(r.exited && r.status == 3) << r.describe() << "\n" << r.err;
  EXPECT_EQ(r.err, "rivuzaz: " + d.image + ".json: cannot write: File too large\n");
  EXPECT_EQ(slurp(d.image + ".json"), before);
}

// The save keeps a copy in the track file before it changes the disk: a
// copy that cannot be written stops the save with the disk as it was, and
// the session's status says that a host file failed.
TEST(FileSizeLimit, AKeptCopyThatCannotBeWrittenGivesStatusThree) {
  Disk d(30, 4, kSmallCnf);
  d.prepare("CLEARAST\nFORMAT ALL\nYES\n");
  add_defect(d.image, 10, 0, 3, DefectKind::uncorrectable);
  const std::string image = slurp(d.image), tracks = slurp(d.image + ".trk");
  PacedSpec c;
  c.program = kProgram;
  c.args = {"--disk0", d.image};
  c.cwd = d.dir.path();
  c.input = std::string(kSetup) + "RDCHK ALL\nEXIT\n";
  c.file_size_limit = 4096; // past block 0, short of the track file's slots
  PacedResult r = run_paced(c);
  EXPECT_TRUE(r.exited && r.status == 3) << r.describe() << "\n" << r.err;
  EXPECT_THAT(r.err, HasSubstr("Can't keep a copy beside the disk: " + d.image + ".trk: cannot write: File too large\n"));
  EXPECT_THAT(r.out, HasSubstr("Can't write AST."));
  EXPECT_EQ(slurp(d.image), image);
  EXPECT_EQ(slurp(d.image + ".trk"), tracks);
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

// The image's host files fail under a running session (in-process, through
// the file seam, or cut short by another program). A failure of the host
// is no bad sector: the command's error report is followed at once by the
// cause (the file and why), the command ends as on a fatal error, nothing
// is listed for it, the session goes on, the closing note names the cause
// again and the status is 3.
TEST(HostFileFaults, EachEndsTheCommandWithItsCauseAndListsNothing) {
  using F = FaultyIo;
  const int64_t track40 = 40LL * kTrackBytes; // cylinder 10, head 0: unit 1
  const std::string formatted = "CLEARAST\nFORMAT ALL\nYES\n";
  const std::string kEmpty = "\nAST is empty\n\nCmd: "; // DISPLAY: nothing listed
  struct Row {
    const char* name;
    std::string prepare; // an earlier session on the real files
    std::optional<FaultyIo::Fault> fault;
    std::function<void(Disk&)> under; // done to the files once the session has opened them
    std::string commands;             // before EXIT
    const char* error;                // the name in the report the cause follows
    std::string cause;
    std::vector<std::string> shown, not_shown; // standard output and error together
    std::function<void(Disk&)> check;
  };
  const Row rows[] = {
      {"the host disk fills up in the middle of a track format",
       "",
       F::Fault{.call = F::kPwrite, .err = ENOSPC, .file = "disk.img", .from = track40, .half_first = true},
       nullptr,
       formatted + "DISPLAY\n",
       "Write fault",
       "cannot write: No space left on device",
       {"Formatting logical drive 1...\n\rCyl:   8\rCyl:   9\rCyl:  10\n", kEmpty},
       {"Formatting logical drive 2", "Format error"},
       [](Disk& d) {
         EXPECT_TRUE(track_of(d.image, 9, 3).formatted);
         EXPECT_FALSE(track_of(d.image, 10, 0).formatted);
       }},
      {"the host disk fills up when the track's format is recorded",
       "",
       F::Fault{.call = F::kPwrite, .err = ENOSPC, .file = "disk.img.trk", .from = track_record_offset({30, 4}, 10, 0)},
       nullptr,
       formatted + "DISPLAY\n",
       "Write fault",
       "cannot write: No space left on device",
       {"\rCyl:  10\n", kEmpty},
       {"Formatting logical drive 2"},
       [](Disk& d) { EXPECT_FALSE(track_of(d.image, 10, 0).formatted); }},
      {"the host disk fills up during WRTCHK",
       formatted,
       F::Fault{.call = F::kPwrite, .err = ENOSPC, .file = "disk.img", .from = track40},
       nullptr,
       "WRTCHK 1\nYES\nDISPLAY\n",
       "Write fault",
       "cannot write: No space left on device",
       {"Checking pattern # 1\n\rCyl:   8\rCyl:   9\rCyl:  10\n", kEmpty},
       {"Checking pattern # 2", "Marking sectors"},
       nullptr},
      // The save at EXIT fails on the same host: the cause once more.
      {"the host file system turns read-only before INIT",
       formatted,
       F::Fault{.call = F::kPwrite, .err = EROFS, .file = "disk.img"},
       nullptr,
       "INIT 1\nYES\nDISPLAY\n",
       "Write fault",
       "cannot write: Read-only file system",
       {kEmpty},
       {"Volume name", "Can't write"},
       nullptr},
      {"a track of the host file cannot be read during RDCHK",
       formatted,
       F::Fault{.call = F::kPread, .err = EIO, .file = "disk.img", .from = track40, .to = track40 + kTrackBytes},
       nullptr,
       "RDCHK 1\nDISPLAY\n",
       "Uncorrectable data",
       "cannot read: Input/output error",
       {"Checking logical drive 1...\n\rCyl:   8\rCyl:   9\rCyl:  10\n", kEmpty},
       {"Cyl:  11", "Marking sectors"},
       nullptr},
      {"the image is cut short under RDCHK",
       formatted,
       std::nullopt,
       [](Disk& d) { fs::resize_file(d.image, 48 * kTrackBytes); }, // from cylinder 12 on
       "RDCHK 1\nDISPLAY\n",
       "Uncorrectable data",
       "cannot read: file too short",
       {"\rCyl:  11\rCyl:  12\n", kEmpty},
       {"Cyl:  13", "Marking sectors"},
       nullptr},
      {"a sector of the host file cannot be read for DUMP",
       formatted,
       F::Fault{.call = F::kPread, .err = EIO, .file = "disk.img", .from = track40, .to = track40 + kTrackBytes},
       nullptr,
       "DUMP 10 0 3\nDISPLAY\n",
       "Uncorrectable data",
       "cannot read: Input/output error",
       {kEmpty},
       {"0000 "},
       nullptr},
      // The new entry's data had gone to its alternate before the record
      // failed: the save puts the alternate back and gives up, with no
      // question, and the table in block 0 stays the one before.
      {"the table's block fails once at EXIT",
       formatted,
       F::Fault{.call = F::kPwrite, .err = EIO, .file = "disk.img", .from = 0, .to = kSectorSize, .times = 1},
       nullptr,
       "BADSECTOR 10 0 3\n",
       "Write fault",
       "cannot write: Input/output error",
       {"Bad sector at Cyl 10, Head 0, Sector 3: appended to AST\n"},
       {"Can't write AST", "Marking sectors"},
       [](Disk& d) {
         EXPECT_EQ(read_block(d.image, 1), std::vector<uint8_t>(kSectorSize, 0x1B)); // as CLEARAST left it
         ChildResult r = session(d.dir.path(), d.image, "DISPLAY\nEXIT\n");
         EXPECT_THAT(r.out, HasSubstr("\nAST is empty\n"));
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Disk d(30, 4, kSmallCnf);
    if (!row.prepare.empty()) d.prepare(row.prepare);
    const std::string sidecar = slurp(d.image + ".json");
    const std::string cause = "rivuzaz: " + d.image + ": " + row.cause;
    FaultyIo io;
    if (row.fault) io.faults = {*row.fault};
    {
      Session s(kSetup + row.commands + "EXIT\n");
      write_file(s.dir / "RIVUZAZ.CNF", kSmallCnf);
      s.opt.disk0 = {d.image};
      s.opt.io = &io;
      s.wire();
      if (row.under) row.under(d);
      EXPECT_EQ(s.run(), 3);
      const std::string seen = s.out() + s.err();
      for (const std::string& text : row.shown) EXPECT_THAT(seen, HasSubstr(text));
      for (const std::string& text : row.not_shown) EXPECT_THAT(seen, Not(HasSubstr(text)));
      EXPECT_THAT(after_report(s.err(), row.error), StartsWith(cause + "\n** Aborting **\n"));
      EXPECT_THAT(s.out(), Not(HasSubstr("Bad sector at Cyl 10, Head 0, Sector 0")));
      EXPECT_EQ(s.machine->closing_note(), cause);
    }
    if (row.fault) {
      EXPECT_GT(io.failed, 0);
    }
    EXPECT_EQ(read_block(d.image, 0)[kRecCount], 0); // nothing reached the table
    EXPECT_EQ(slurp(d.image + ".json"), sidecar);
    EXPECT_FALSE(kept_copy(d.image));
    if (!row.under) {
      EXPECT_EQ(load_error(d.image), "");
    }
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
