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

#include "platform/disk_defs.h"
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
struct Rig {
  explicit Rig(const char* cnf = kOneUnit) {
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

// The pieces must appear in the text in this order; empty when they do.
string missing(const string& text, const std::vector<string>& pieces) {
  size_t at = 0;
  for (const string& p : pieces) {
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

struct Case {
  const char* name;
  string input;
  int status;
  string err;                 // the whole of standard error
  std::vector<string> out;    // pieces of standard output, in order
  std::function<void(Rig&)> prep = nullptr;
  std::vector<string> args = {"--disk0", "disk.img"};
};

void run_case(const Case& c, Rig& rig) {
  SCOPED_TRACE(c.name);
  if (c.prep) c.prep(rig);
  ChildResult r = rig.run(c.input, c.args);
  ended(r, c.status);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(missing(r.out, c.out), "") << "standard output:\n" << r.out;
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
const string kCmd = "\nCmd: ";

const string kHex = "\aMust be a multiple of 10 hex (0, 10, 20, etc.)\n";
const string kOneTwo = "\aMust be 1 through 2\n";
const string kEnd = "\aEnd of input\n";

// ---------------------------------------------------------------------
// The set-up questions.

class SetupQuestions : public ::testing::TestWithParam<Case> {};

TEST_P(SetupQuestions, HoldUp) {
  Rig rig;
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
    {"file name of a pipe", "\n\npipe\n", 2, "\aCan't open: pipe\n" + kEnd, {kFile, kFile},
     [](Rig& r) { ASSERT_EQ(mkfifo((r.dir / "pipe").c_str(), 0600), 0); }},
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
};

INSTANTIATE_TEST_SUITE_P(Hostile, SetupQuestions, ::testing::ValuesIn(kSetupCases),
                         [](const auto& info) {
                           string n = info.param.name;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

} // namespace
} // namespace rz::test
