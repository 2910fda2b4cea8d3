// --strict: a session ends at the first question a script cannot have
// planned for, as answering NO (or giving no answer) would end it, with
// status 4 and without reading the script's next line; and at the first
// error message, keeping what the session had found.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "base/script.h"
#include "emu/disk_defs.h"
#include "tests/support/driver_view.h"
#include "tests/support/prepared_disk.h"
#include "tests/support/session.h"

namespace rz::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

// Set-up over cmd_disks.cnf with "TWO UNIT 40x4" for unit 0.
constexpr const char* kSetup = "\n\ncmd_disks.cnf\n2\n\n\n";

struct Outcome {
  int status = -1;
  std::string out, err;
  std::vector<uint8_t> block0;
  DriverView view;
  bool kept = false;
};

struct Case {
  const char* question; // as the stop names it
  // Makes the disks in dir and gives unit 0's cartridge list.
  std::function<std::vector<std::string>(const std::string& dir)> disks;
  std::string script;   // up to the question
  std::string declined; // the answer that declines it ("" : the input ends there)
  int declined_status;
};

// A prepared disk (its table saved) in dir, then changed by `then`.
std::function<std::vector<std::string>(const std::string&)> prepared(std::vector<astent> listed,
                                                                     std::function<void(const std::string&)> then) {
  return [=](const std::string& dir) {
    std::string img = prepared_disk(dir + "/disk.img", listed);
    if (then) then(img);
    return std::vector<std::string>{img};
  };
}

Outcome play(const Case& c, bool strict, const std::string& after) {
  Session s(c.script + after);
  copy_source_file("commands/testdata/cmd_disks.cnf", s.dir / "cmd_disks.cnf");
  s.opt.disk0 = c.disks(s.dir.path());
  s.opt.strict = strict;
  Outcome o;
  o.status = s.run();
  o.out = s.out();
  o.err = s.err();
  s.close();
  const std::string& img = s.opt.disk0.front();
  o.block0 = read_block(img, 0);
  o.view = driver_view(img, kPreparedHeads, table_capacity(1));
  o.kept = kept_copy(img);
  return o;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const Case kCases[] = {
    // The track of the new sector cannot be read, so it cannot be marked.
    {"Can't mark bad blocks. Try again (YES/NO)",
     prepared({{20, 1, 3}}, [](const std::string& img) { add_defect(img, 5, 0, 7, DefectKind::uncorrectable); }),
     std::string(kSetup) + "BADSECTOR 5 0 2\nEXIT\n", "NO\n", 0},
    // The record's write stops after 100 bytes, once: YES would write it.
    {"Can't write AST.  Try again (YES/NO)",
     prepared({}, [](const std::string& img) { add_defect(img, 0, 0, 0, DefectKind::partial, 100); }),
     std::string(kSetup) + "BADSECTOR 20 1 3\nEXIT\n", "NO\n", 0},
    // No driver file of that name.
    {"Try again (Y/N)", prepared({}, nullptr), "\n\ncmd_disks.cnf\n2\nYES\nMISSING.BIN\n", "NO\n\n", 0},
    {"Do you want to continue (Y/N)",
     prepared({}, [](const std::string& img) { set_fault(img, DriveFault::not_ready); }), kSetup, "NO\n", 2},
    // The next cartridge is an empty slot: the request comes again.
    {"Install new cartridge, hit ENTER when done",
     [](const std::string& dir) {
       make_image(dir + "/a.img", kPreparedCyls, kPreparedHeads, true);
       return std::vector<std::string>{dir + "/a.img", "-"};
     },
     std::string(kSetup) + "CHANGE\n\n", "", 0},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.question; }

class StrictStop : public ::testing::TestWithParam<Case> {};

TEST_P(StrictStop, EndsAsTheDeclinedAnswerWouldWithItsOwnStatus) {
  const Case& c = GetParam();
  // Whatever line comes next must not be read: YES would retry (or go on),
  // Enter would put the first cartridge back in, CLEARAST would change the disk.
  const std::string next = "YES\n\nCLEARAST\nYES\nEXIT\n";
  Outcome no = play(c, false, c.declined + "EXIT\n");
  Outcome stop = play(c, true, next);
  ASSERT_EQ(no.status, c.declined_status) << no.err;

  EXPECT_EQ(stop.status, kStrictStatus);
  EXPECT_THAT(stop.err, EndsWith("rivuzaz: --strict: stopped at \"" + std::string(c.question) + "\"\n"));
  EXPECT_EQ(count(stop.out, c.question), count(no.out, c.question)) << stop.out;
  EXPECT_THAT(stop.out, Not(HasSubstr("Cmd: Cmd:")));
  // Nothing lost, nothing more done: block 0, what the driver reads and
  // what is kept for the next start are as after the declined answer.
  EXPECT_EQ(stop.block0, no.block0);
  EXPECT_EQ(stop.view.record, no.view.record);
  EXPECT_EQ(stop.view.entries.size(), no.view.entries.size());
  EXPECT_TRUE(changed_blocks(no.view, stop.view, 0, int64_t(no.view.sectors.size()) - 1).empty());
  EXPECT_EQ(stop.kept, no.kept);
}

INSTANTIATE_TEST_SUITE_P(Questions, StrictStop, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.question; *p && name.size() < 24; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  return name;
});

// An error message stops the session once its report is out; what the
// command had found is saved as at the end of the input, and the line
// after it is not read.
TEST(StrictError, StopsAfterTheReportAndSavesWhatWasFound) {
  Case c{"Uncorrectable data error",
         prepared({}, [](const std::string& img) { add_defect(img, 20, 1, 3, DefectKind::uncorrectable); }),
         std::string(kSetup) + "RDCHK 1\n", "", 0};
  Outcome stop = play(c, true, "CLEARAST\nEXIT\n");
  EXPECT_EQ(stop.status, kStrictStatus);
  EXPECT_THAT(stop.err, HasSubstr("\aUncorrectable data error\nhpdat\t"));
  EXPECT_THAT(stop.err, EndsWith("rivuzaz: --strict: stopped at \"Uncorrectable data error\"\n"));
  // Stopped before the next track: the check went no further.
  EXPECT_THAT(stop.out, EndsWith("Bad sector at Cyl 20, Head 1, Sector 3: appended to AST\n"
                                 "Marking sectors found in AST\n"));
  ASSERT_TRUE(stop.view.record);
  ASSERT_EQ(stop.view.entries.size(), 1u);
  EXPECT_EQ(stop.view.entries[0].cyl, 20);
}

// Where the program ends anyway at an error message, it keeps its own
// status; a mistyped command is no reason to end without --strict.
TEST(StrictError, OwnStatusWhereTheProgramEndsAnyway) {
  struct {
    std::string input;
    bool strict;
    int status;
    const char* stop; // the stop's name, or null for none
  } cases[] = {
      {"310\n", true, 1, nullptr}, // "Controller failed to respond": nobody answers at 310
      {std::string(kSetup) + "BOGUS\nEXIT\n", false, 0, nullptr},
      {std::string(kSetup) + "BOGUS\nEXIT\n", true, kStrictStatus, "Command error"},
      {"305\n", true, kStrictStatus, "Must be a multiple of 10 hex (0, 10, 20, etc.)"},
      {"\n\ncmd_disks.cnf\n9\n\n", true, kStrictStatus, "Illegal selection - hit ENTER"},
  };
  for (const auto& k : cases) {
    Session s(k.input);
    copy_source_file("commands/testdata/cmd_disks.cnf", s.dir / "cmd_disks.cnf");
    s.image("disk.img", kPreparedCyls, kPreparedHeads);
    s.opt.strict = k.strict;
    EXPECT_EQ(s.run(), k.status) << k.input << s.err();
    if (k.stop)
      EXPECT_THAT(s.err(), EndsWith("rivuzaz: --strict: stopped at \"" + std::string(k.stop) + "\"\n")) << k.input;
    else
      EXPECT_THAT(s.err(), Not(HasSubstr("--strict"))) << k.input;
  }
}

} // namespace
} // namespace rz::test
