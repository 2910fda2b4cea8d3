// Hostile answers to every question of the dialogue: junk, overlong
// lines, control characters, NUL bytes and end of input, given to the real
// program in a child process with a time limit. The program must neither
// crash nor hang, must end with the right status, and must say what the
// dialogue says in its own words.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "emu/disk_defs.h"
#include "emu/sidecar.h"
#include "tests/support/child.h"
#include "tests/support/session.h"

namespace rz::test {
namespace {

using std::string;
using namespace std::string_literals;

// One unit on a 20 x 2 disk.
constexpr const char* kOneUnit = "SMALL 20x2:19:10:19:1:5:1\n-1:0:4\n0\n";
// Two units on the same disk: unit 0 is tracks 1 to 20, unit 1 the rest.
constexpr const char* kTwoUnits = "TWO 20x2:19:10:19:1:5:1\n20:0:2\n-1:0:4\n0\n";
// Base, drive count, file name, menu selection 1, no driver file, no
// power-down file: the set-up answers that reach the command prompt.
const string kSetup = "\n\n\n1\n\n\n";

string rep(char c, size_t n) { return string(n, c); }

// A folder with a disk image and a configuration file, where the program
// runs as a child process.
struct HostileSession {
  explicit HostileSession(const char* cnf = kOneUnit) {
    make_image(dir / "disk.img", 20, 2);
    write_file(dir / "RIVUZAZ.CNF", cnf);
  }

  ChildResult run(const string& input, std::vector<string> args = {"--disk0", "disk.img"}) const {
    ChildSpec c;
    c.program = string(kBinaryDir) + "/rivuzaz";
    c.args = std::move(args);
    c.cwd = dir.path();
    c.input = input;
    c.time_limit_seconds = 30; // a hung program fails here instead of hanging the suite
    return run_child(c);
  }

  // A formatted disk with a valid, empty table, as the program makes it.
  void prepare() const {
    ChildResult r = run(kSetup + "clearast\nformat all\nyes\nexit\n");
    ASSERT_TRUE(r.exited && r.status == 0) << r.describe() << "\n" << r.err;
    ASSERT_THAT(r.out, ::testing::HasSubstr("Formatting logical drive 0"));
  }

  TempDir dir;
};

// As the last piece of an expected standard output: nothing follows.
const string kNothingMore = "\x1f$";

// The pieces must appear in the text in this order; empty when they do.
string missing(const string& text, const std::vector<string>& pieces) {
  size_t at = 0;
  for (const string& p : pieces) {
    if (p == kNothingMore) {
      if (at != text.size()) return "nothing more, but then: " + text.substr(at);
      continue;
    }
    size_t f = text.find(p, at);
    if (f == string::npos) return p;
    at = f + p.size();
  }
  return {};
}

size_t count(const string& text, const string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

// What every hostile session must show: an ordinary ending in time.
void ended(const ChildResult& r, int status) {
  EXPECT_FALSE(r.timed_out) << "the program hung";
  EXPECT_TRUE(r.failure.empty()) << r.failure;
  ASSERT_TRUE(r.exited) << r.describe() << "\n" << r.err;
  EXPECT_EQ(r.status, status) << r.err;
}

// In an expected standard error, stands for any text (a register dump,
// whose values are the controller's).
const string kAny = "\x1f*";

// Whether the text is the pattern, kAny matching any run of characters.
bool matches(const string& text, const string& pattern) {
  std::vector<string> parts;
  for (size_t at = 0;;) {
    size_t f = pattern.find(kAny, at);
    parts.push_back(pattern.substr(at, f == string::npos ? string::npos : f - at));
    if (f == string::npos) break;
    at = f + kAny.size();
  }
  if (parts.size() == 1) return text == pattern;
  if (text.compare(0, parts.front().size(), parts.front()) != 0) return false;
  size_t at = parts.front().size();
  for (size_t i = 1; i + 1 < parts.size(); ++i) {
    size_t f = text.find(parts[i], at);
    if (f == string::npos) return false;
    at = f + parts[i].size();
  }
  const string& last = parts.back();
  return text.size() >= at + last.size() && text.compare(text.size() - last.size(), last.size(), last) == 0;
}

struct Case {
  const char* name;
  string input;
  int status;
  string err;              // the whole of standard error (see kAny)
  std::vector<string> out; // pieces of standard output, in order
  // Pieces that standard output must not show after the first prompt.
  std::vector<string> absent = {};
  std::function<void(HostileSession&)> prep = nullptr;
  std::vector<string> args = {"--disk0", "disk.img"};
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

void run_case(const Case& c, HostileSession& rig) {
  SCOPED_TRACE(c.name);
  if (c.prep) c.prep(rig);
  ChildResult r = rig.run(c.input, c.args);
  ended(r, c.status);
  EXPECT_TRUE(matches(r.err, c.err)) << "standard error:\n" << r.err;
  EXPECT_EQ(missing(r.out, c.out), "") << "standard output:\n" << r.out;
  const size_t cmd = r.out.find("Cmd: ");
  for (const string& a : c.absent)
    EXPECT_EQ(cmd == string::npos ? string::npos : r.out.find(a, cmd), string::npos) << "shows " << a;
}

const string kBase = "Hexadecimal base address of controller I/O ports [300]: ";
const string kCount = "How many drives are attached to your Hard Disk Controller [1]: ";
const string kStart = "Start with which drive unit [0]: ";
const string kFile = "Disk configuration filename [RIVUZAZ.CNF]: ";
const string kMenu = "Enter drive selection code for unit 0: ";
const string kPause = "\aIllegal selection - hit ENTER: ";
const string kDriver = "\nUpdate Hard Disk driver file (Y/N) [NO]: ";
const string kDriverName = "Name of Hard Disk driver file [KHDIO.BIN]: ";
const string kPower = "\nUpdate Power Down program file (Y/N) [NO]: ";
const string kPowerName = "Name of Power Down program file [KPD.COM]: ";
const string kAgain = "Try again (Y/N) [NO]: ";
const string kContinue = "\nDo you want to continue (Y/N) [NO]: ";
const string kCmd = "\nCmd: ";

const string kHex = "\aMust be a multiple of 10 hex (0, 10, 20, etc.)\n";
const string kOneTwo = "\aMust be 1 through 2\n";
const string kEnd = "\aEnd of input\n";

// ---------------------------------------------------------------------
// The set-up questions.

class SetupQuestions : public ::testing::TestWithParam<Case> {};

TEST_P(SetupQuestions, HoldUp) {
  HostileSession rig;
  run_case(GetParam(), rig);
}

const Case kSetupCases[] = {
    {"nothing at all", "", 2, kEnd, {kBase, kCount, kFile, kMenu}},
    {"base junk, control characters and a sign", "XYZ\n\x01\x02\x7f\n-300\n\x1b[2J\n", 2,
     kHex + kHex + kHex + kHex + kEnd, {kBase, kBase, kBase, kBase, kBase, "Testing Hard Disk Controller"}},
    // NUL ends the answer: an empty answer takes the default.
    {"base answered with NUL bytes", "\0\0" "310\n"s, 2, kEnd, {kBase, "\nTesting Hard Disk Controller\n\n", kCount}},
    // Only the first 19 characters count, and the rest of the line is
    // dropped: 3333 is refused, then 0 is taken, where nothing answers.
    {"base of 200 characters", rep('3', 200) + "\n" + rep('0', 200) + "\n", 1,
     kHex + "\aController failed to respond\n", {kBase, kBase, "Testing Hard Disk Controller"}},
    {"drive count junk", "\ntwo\n0\n3\n-1\n\x1b[A\n" + rep('9', 200) + "\n", 2,
     kOneTwo + kOneTwo + kOneTwo + kOneTwo + kOneTwo + kOneTwo + kEnd,
     {kCount, kCount, kCount, kCount, kCount, kCount, kCount, kFile}},
    {"start unit junk", "\n2\nx\n2\n-1\n\x01\n", 2,
     "\aMust be 0 through 1\n\aMust be 0 through 1\n\aMust be 0 through 1\n\aMust be 0 through 1\n" + kEnd,
     {kCount, kStart, kStart, kStart, kStart, kStart, kFile}},
    {"file name of control characters", "\n\n\x01\x02\x1b\n", 2, "\aCan't open: \x01\x02\x1b\n" + kEnd,
     {kFile, kFile}},
    {"file name of 200 characters", "\n\n" + rep('A', 200) + "\n", 2, "\aCan't open: " + rep('A', 80) + "\n" + kEnd,
     {kFile, kFile}},
    {"file name cut by a NUL byte", "\n\nRIVUZAZ.CNF\0.junk\n"s, 2, kEnd, {kFile, "Drive Selection Menu", kMenu}},
    {"file name of a folder", "\n\n.\n", 2, "\aCan't open: .\n" + kEnd, {kFile, kFile}},
    // A device that never ends, and a pipe that nobody writes, would
    // keep the reader waiting for ever.
    {"file name of an endless device", "\n\n/dev/zero\n", 2, "\aCan't open: /dev/zero\n" + kEnd, {kFile, kFile}},
    {"file name of a pipe", "\n\npipe\n", 2, "\aCan't open: pipe\n" + kEnd, {kFile, kFile}, {},
     [](HostileSession& r) { ASSERT_EQ(mkfifo((r.dir / "pipe").c_str(), 0600), 0); }},
    {"menu junk with the pause answered in junk", "\n\n\nabc\n\n0\n\x01\n-1\n" + rep('A', 200) + "\n99\n\x7f\n", 2,
     kEnd, {kMenu, kPause, kMenu, kPause, kMenu, kPause, kMenu, kPause, kMenu}},
    {"menu answered with NUL, then 1", "\n\n\n\0\n\0" "1\n1\n"s, 0, "", {kMenu, kMenu, kMenu, kDriver, kPower, kCmd}},
    {"end of input at the pause", "\n\n\nabc\n", 2, kEnd, {kMenu, kPause}},
    {"menu answered with CR LF", "\r\n\r\n\r\n1\r\n\r\n\r\n", 0, "", {kMenu, kDriver, kPower, kCmd}},
    // Only Y, YE and YES are yes: a trailing blank or junk is no.
    {"update questions junk", "\n\n\n1\n\x01yes\nyes \n", 0, "", {kDriver, kPower, kCmd}},
    {"file names junk at the update questions",
     "\n\n\n1\ny\n\x01\x02\nye\n" + rep('A', 200) + "\nYES\n\0KHDIO.BIN\n\x03\ny\n\n"s, 0,
     "\aCan't open: \x01\x02\n\aCan't open: " + rep('A', 80) + "\n\aCan't open: KHDIO.BIN\n\aCan't open: KPD.COM\n",
     {kDriver, kDriverName, kAgain, kDriverName, kAgain, kDriverName, kAgain, kPower, kPowerName, kAgain, kCmd}},
    {"end of input at the driver file name", "\n\n\n1\ny\n", 0, "\aCan't open: KHDIO.BIN\n",
     {kDriver, kDriverName, kAgain, kPower, kCmd}},
    {"continue question junk", "\n\n\n1\n\n\n\x01yes\n", 2,
     "\aDrive not ready error\n" + kAny + "\aDrive restore failed\n", {kPower, kContinue}, {},
     [](HostileSession& r) { set_fault(r.dir / "disk.img", DriveFault::not_ready); }},
    {"end of input at the continue question", "\n\n\n1\n\n\n", 2,
     "\aDrive not ready error\n" + kAny + "\aDrive restore failed\n", {kPower, kContinue}, {},
     [](HostileSession& r) { set_fault(r.dir / "disk.img", DriveFault::not_ready); }},
};

INSTANTIATE_TEST_SUITE_P(Hostile, SetupQuestions, ::testing::ValuesIn(kSetupCases),
                         [](const auto& info) {
                           string n = info.param.name;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });


// ---------------------------------------------------------------------
// The command prompt, on a formatted two-unit disk with an empty table.

class Commands : public ::testing::TestWithParam<Case> {};

TEST_P(Commands, HoldUp) {
  HostileSession rig(kTwoUnits);
  rig.prepare();
  Case c = GetParam();
  c.input = kSetup + c.input;
  run_case(c, rig);
}

const string kSure = "Are you sure (YES/NO) [NO]: ";
const string kChange = "Install new cartridge, hit ENTER when done: ";
const string kCmdErr = "\aCommand error\n";
const string kFew = "\aToo few parameters\n";
const string kNoUnit = "\aLogical unit not specified\n";
const string kBadUnit = "\aBad logical unit number\n";
const string kBadRange = "\aBad range - must be 1 through 16";
const string kBadDrive = "\aBad unit number - valid units are 0 through 0";

const string kWriteAgain = "\aCan't write AST.  Try again (YES/NO) [NO]: ";
const string kMarking = "Marking sectors found in AST\n";
const string kMarkAgain = "\aCan't mark bad blocks. Try again (YES/NO) [NO]: ";

void write_fault_at_block0(HostileSession& r) { add_defect(r.dir / "disk.img", 0, 0, 0, DefectKind::write_fault); }
void unreadable_beside(HostileSession& r) { add_defect(r.dir / "disk.img", 10, 1, 6, DefectKind::uncorrectable); }

const Case kCommandCases[] = {
    {"words that are no command", "\x01\x02\n\x1b[2J\nxyzzy\n" + rep('z', 200) + "\nexitx\nd\n", 0,
     kCmdErr + kCmdErr + kCmdErr + kCmdErr + kCmdErr + kCmdErr, {kCmd, kCmd, kCmd, kCmd, kCmd, kCmd, kCmd}},
    // NUL ends the line: a line that begins with it is empty, and FO is
    // FORMAT without its words.
    {"NUL bytes in command lines", "\0format all\nfo\0rmat all\nskew\0 3\n"s, 0, kNoUnit,
     {"\nCmd: Cmd: \nCmd: 7\nCmd: \n"}},
    // The first 127 characters are the command; the rest of the line is
    // dropped, not read as the next command.
    {"a line of 200 characters", "skew 3" + rep(' ', 130) + "junk\nskew\n", 0, "", {kCmd, kCmd, "3\nCmd: \n"}},
    {"BADSECTOR with junk words",
     "badsector\nbadsector x\nbadsector x y\nbadsector x y z\nbadsector -1 0 0\nbadsector 20 0 0\n"
     "badsector 0 2 0\nbadsector 0 0 17\nbadsector 0 0 257\nbadsector 5 1 \x01\nbadsector 5 1 0\n",
     0,
     kFew + kFew + kFew + "\asystem sector, can't append to AST\n\aBad cylinder address\n\aBad cylinder address\n"
         "\aBad head number\n\aBad sector number\n\aBad sector number\n",
     {"\nBad sector at Cyl 0, Head 0, Sector 0: ", "\nBad sector at Cyl 5, Head 1, Sector 0: appended to AST\n",
      "\nCmd: \nCmd: \nMarking sectors found in AST\n"},
     {"Sector 17", "Sector 257", "Head 2"}},
    {"CHANGE with junk words and junk answers",
     "change junk \x01\n\x01\x02\x1b\nchange\n" + rep('A', 200) + "\nchange\n\0\ndisplay\n"s, 0, "",
     {kChange, kCmd, kChange, kCmd, kChange, kCmd, "AST is empty\n"}},
    // No answer is no change: the table is read again from the same disk.
    {"end of input at CHANGE's prompt", "badsector 5 1 5\nchange\n", 0, "",
     {"appended to AST\n", kCmd + kChange + "\nCmd: \n", kNothingMore}},
    // The drive stays empty after the change: at the end of input the
    // table no longer belongs to the cartridge in the drive.
    {"CHANGE to an empty drive at end of input", "change\n\x01\n", 0, "\aDrive not ready - AST not valid\n",
     {kChange, kChange, "\nCmd: \n"}, {}, nullptr, {"--disk0", "disk.img,-"}},
    {"CLEARAST with junk words and answers",
     "badsector 5 1 5\nclearast \x01 junk\n\x01yes\nclearast\nyes \nclearast\nYESS\nclearast\n" + rep('Y', 200) +
         "\ndisplay\nclearast\n",
     0, "", {kSure, kSure, kSure, kSure, "1\t5\t1\t5\n", kSure, "\nCmd: \nMarking sectors found in AST\n"}},
    {"DISPLAY and HELP with junk words", "display \x01 \x02 \x7f\nhelp \x1b junk\n", 0, "",
     {"** Drive parameters **", "AST is empty\n", kCmd, "\nCommands:\n\n", kCmd}},
    {"DRIVE with junk words", "drive \x01\ndrive -1\ndrive 2\ndrive 99999\ndrive\n", 0,
     kBadDrive + kBadDrive + kBadDrive, {"\nCmd: \nCmd: ", kCmd, kCmd, "\nCmd: 0\nCmd: \n"}},
    {"DUMP with junk words",
     "dump\ndump x\ndump x y\ndump -1 0 0\ndump 20 0 0\ndump 0 2 0\ndump 0 0 17\ndump 0 0 257\ndump x y z\n", 0,
     kFew + kFew + kFew + "\aBad cylinder address\n\aBad cylinder address\n\aBad head number\n"
         "\aBad sector number\n\aBad sector number\n",
     {"\nCmd: 0000  3b 6d 13 00 01 10"}},
    {"FORMAT with junk units and answers",
     "format\nformat 2\nformat -1\nformat 99999\nformat \x01\n\x01yes\nformat all junk\nyes \nformat 1 x\n" +
         rep('Y', 200) + "\nformat 0\n",
     0, kNoUnit + kBadUnit + kBadUnit + kBadUnit, {kSure, kSure, kSure, kSure, "\nCmd: \n"}, {"Formatting"}},
    {"RDCHK and WRTCHK with junk units and answers", "rdchk\nrdchk 5\nrdchk \x01 \x02\nwrtchk 9\nwrtchk \x01\n\x01\n",
     0, kNoUnit + kBadUnit + kBadUnit, {"\nChecking logical drive 0...\n", kCmd, kCmd, kSure, "\nCmd: \n"},
     {"Checking pattern"}},
    {"SKEW with junk words", "skew \x01\nskew 17\nskew -1\nskew 99999\nskew 1x\nskew\n", 0,
     kBadRange + kBadRange + kBadRange + kBadRange, {"\nCmd: 1\nCmd: \n"}},
    // The table cannot be written to block 0: only YES tries again.
    {"AST write question answered with junk", "exit\n\x01\x02yes\n", 0, "\aWrite fault error\n" + kAny,
     {kCmd + kWriteAgain, kNothingMore}, {}, write_fault_at_block0},
    {"AST write question answered yes, then 200 characters", "exit\nyes\n" + rep('y', 200) + "\n", 0,
     "\aWrite fault error\n" + kAny + "\aWrite fault error\n" + kAny, {kCmd + kWriteAgain + kWriteAgain, kNothingMore},
     {}, write_fault_at_block0},
    {"end of input at the AST write question", "", 0, "\aWrite fault error\n" + kAny,
     {"\nCmd: \n" + kWriteAgain, kNothingMore}, {}, write_fault_at_block0},
    // A sector beside the listed one cannot be read: the track cannot be
    // marked without losing it.
    {"marking question answered with junk", "badsector 10 1 5\nexit\n\x01yes\n", 0,
     "\aUncorrectable data error\n" + kAny, {kCmd + kMarking + kMarkAgain, kNothingMore}, {}, unreadable_beside},
    {"marking question answered yes, then end of input", "badsector 10 1 5\nexit\nyes\n", 0,
     "\aUncorrectable data error\n" + kAny + "\aUncorrectable data error\n" + kAny,
     {kCmd + kMarking + kMarkAgain + kMarking + kMarkAgain, kNothingMore}, {}, unreadable_beside},
    {"EXIT with junk words", "exit \x01 junk\nhelp\n", 0, "", {"\nCmd: "}, {"Commands:"}},
};

INSTANTIATE_TEST_SUITE_P(Hostile, Commands, ::testing::ValuesIn(kCommandCases),
                         [](const auto& info) {
                           string n = info.param.name;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// INIT's volume name goes on the disk as typed: at most 11 characters,
// blanks after them; nothing typed, or the end of input, gives NO_NAME.
// What follows a long name on its line must not become a command.
TEST(VolumeNames, GoOnTheDiskAsTyped) {
  struct Label {
    const char* name;
    string answer; // the line, or nothing at all for the end of input
    string label;  // the 11 bytes of the label entry
  };
  const Label cases[] = {
      {"control characters", "\x01\x02\x1b[2J\x7f\n", "\x01\x02\x1b[2J\x7f    "},
      {"cut by a NUL byte", "AB\0CD\n"s, "AB         "},
      {"NUL at the start", "\0label\n"s, "NO_NAME    "},
      {"200 characters", rep('v', 200) + "\n", rep('v', 11)},
      // The 11 characters are taken before the blanks are skipped.
      {"leading blanks and tabs", " \t lead tail\n", "lead tai   "},
      {"end of input", "", "NO_NAME    "},
  };
  for (const Label& c : cases) {
    SCOPED_TRACE(c.name);
    HostileSession rig(kTwoUnits);
    rig.prepare();
    const bool more = !c.answer.empty();
    ChildResult r = rig.run(kSetup + "init 0\ny\n" + c.answer + (more ? "skew\n" : ""));
    ended(r, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(missing(r.out, {kSure, "Volume name for logical unit 0  [NO_NAME]: ", more ? "\nCmd: 7\n" : "\nCmd: \n"}),
              "");
    // Unit 0 begins at track 1: its boot record, two FATs, then the
    // directory with the label entry first.
    const string img = rig.dir / "disk.img";
    const std::vector<uint8_t> boot = read_block(img, 17);
    const int fatblks = boot[22] | boot[23] << 8;
    const std::vector<uint8_t> dir = read_block(img, 17 + 1 + 2 * fatblks);
    EXPECT_EQ(string(dir.begin(), dir.begin() + 11), c.label);
    EXPECT_EQ(dir[11], 0x08); // volume label
  }
}

// A description file made by hand may list a defect for every sector of
// a large disk: it loads, whole, in one go. (Adding the entries one by one
// to a sorted list once took hours for a list this long.)
TEST(LongDefectList, Loads) {
  TempDir dir;
  const string img = dir / "big.img";
  make_image(img, 1024, 16);
  DiskSpec spec;
  spec.geometry = {1024, 16};
  const int n = 100000;
  for (int i = 0; i < n; ++i) spec.defects.push_back({i / (16 * 17), i / 17 % 16, i % 17, DefectKind::no_id});
  write_file(img + ".json", encode_sidecar(spec));

  ChildSpec c;
  c.program = string(kBinaryDir) + "/rivuzaz-disk";
  c.args = {"show", img};
  c.time_limit_seconds = 60;
  ChildResult r = run_child(c);
  ended(r, 0);
  EXPECT_EQ(count(r.out, ": no-id\n"), size_t(n));
  EXPECT_THAT(r.out, ::testing::HasSubstr("  cylinder 367 head 10 sector 5: no-id\n"));
}

} // namespace
} // namespace rz::test
