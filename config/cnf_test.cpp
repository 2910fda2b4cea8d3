// The configuration file reader: records built, the place and geometry of
// every unit, the text conventions, every error report with its line
// number, and the file name dialogue.
#include "config/cnf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/model.h"
#include "base/unwind.h"
#include "tests/support/fakes.h"

namespace rz {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// One run of the reader over a text, or over the file dialogue.
struct Cnf : test::FakeSeams {
  explicit Cnf(std::string input = {}) : FakeSeams(std::move(input)) {}

  // The exit status the reader ended with, or -1 when it returned.
  int text(std::string_view cnf, const char* name = "TEST.CNF") {
    return guarded([&] { rdcnftext(st, cnf, name); });
  }
  int dialogue() {
    return guarded([&] { rdcnf(st); });
  }
  template <class F>
  int guarded(F f) {
    try {
      f();
      return -1;
    } catch (const ProgramEnd& e) {
      return e.status;
    }
  }

  // The definitions in cnflist order.
  std::vector<drvdef*> drives() const {
    std::vector<drvdef*> v;
    for (drvdef* d = st.cnflist; d; d = d->next) v.push_back(d);
    return v;
  }
  // The units of a definition in unit order.
  static std::vector<ludef*> units(const drvdef* d) {
    std::vector<ludef*> v;
    for (ludef* u = d->lulist; u; u = u->next) v.insert(v.begin(), u);
    return v;
  }

};

// What a unit came out as, for comparing whole records at once.
struct Unit {
  int scyl, shead, ntrks, nblks, clsize, fatblks, dirblks, mtype;
  bool operator==(const Unit&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Unit& u) {
  return os << "{" << u.scyl << "," << u.shead << " ntrks " << u.ntrks << " nblks " << u.nblks << " clsize "
            << u.clsize << " fat " << u.fatblks << " dir " << u.dirblks << " mtype " << u.mtype << "}";
}

std::vector<Unit> shape(const drvdef* d) {
  std::vector<Unit> v;
  for (const ludef* u : Cnf::units(d))
    v.push_back({u->scyl, u->shead, u->ntrks, u->nblks, u->clsize, u->fatblks, u->dirblks, u->mtype});
  return v;
}

constexpr const char* kSample = "SAMPLE:305:128:305:3:5:1\n";

TEST(Reader, BuildsTheDriveAndItsUnitsFromTheWorkedExamples) {
  struct Case {
    std::string text;
    std::vector<Unit> units;
  };
  const Case cases[] = {
      // 1224 tracks; the rest of the disk after the alternate track.
      {std::string(kSample) + "-1:0:4\n0\n", {{0, 1, 1223, 20791, 8, 8, 6, 0}}},
      {std::string(kSample) + "600:0:4\n-1:0:8\n0\n",
       {{0, 1, 600, 10200, 4, 8, 7, 0}, {150, 1, 623, 10591, 4, 8, 10, 0}}},
      // 65535 is -1 in 16 bits: the rest of the disk.
      {std::string(kSample) + "65535:2:4\n0\n", {{0, 1, 1223, 20791, 8, 8, 6, 2}}},
      {std::string(kSample) + "20:3:2\n0\n", {{0, 1, 20, 340, 1, 1, 2, 3}}},
      // 4 + 10000 tracks fit in 16384: no clipping, and blocks stop at 65535.
      {"BIG:1023:0:1023:15:0:4\n-1:0:4\n0\n", {{0, 4, 10000, 65535, 32, 7, 16, 0}}},
  };
  for (const Case& c : cases) {
    Cnf r;
    ASSERT_EQ(r.text(c.text), -1) << c.text << r.con.err();
    auto drives = r.drives();
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(shape(drives[0]), c.units) << c.text;
    EXPECT_EQ(drives[0]->maxlun, static_cast<int16_t>(c.units.size() - 1));
    EXPECT_THAT(r.con.err(), IsEmpty());
  }
}

TEST(Reader, KeepsTheDriveLineFields) {
  Cnf r;
  ASSERT_EQ(r.text("  Twenty  MB disk\t:614: 300 :\t615:3:13:2 : extra\n-1:0:4\n0:ignored\n"), -1);
  const drvdef* d = r.st.cnflist;
  EXPECT_STREQ(d->dname, "Twenty  MB disk");
  EXPECT_EQ(d->maxcyl, 614);
  EXPECT_EQ(d->wpccyl, 300);
  EXPECT_EQ(d->lzcyl, 615);
  EXPECT_EQ(d->maxhead, 3);
  EXPECT_EQ(d->steprate, 13);
  EXPECT_EQ(d->alttrks, 2);
  EXPECT_EQ(d->next, nullptr);
}

TEST(Reader, ListsTheLastDefinitionFirst) {
  Cnf r;
  ASSERT_EQ(r.text("FIRST:305:128:305:3:5:1\n-1:0:4\n0\n"
                   "SECOND:614:300:615:3:5:2\n100:0:4\n200:1:4\n-1:0:4\n0\n"),
            -1);
  auto drives = r.drives();
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_STREQ(drives[0]->dname, "SECOND");
  EXPECT_STREQ(drives[1]->dname, "FIRST");
  EXPECT_EQ(drives[0]->maxlun, 2);
  // gldp reaches each unit of the file's order.
  EXPECT_EQ(gldp(r.st, drives[0], 0)->ntrks, 100);
  EXPECT_EQ(gldp(r.st, drives[0], 1)->ntrks, 200);
  EXPECT_EQ(gldp(r.st, drives[0], 2)->ntrks, 615 * 4 - 302);
}

TEST(Reader, TakesEightUnits) {
  std::string text = kSample;
  for (int i = 0; i < 8; ++i) text += "100:0:1\n";
  Cnf r;
  ASSERT_EQ(r.text(text + "0\n"), -1) << r.con.err();
  EXPECT_EQ(r.st.cnflist->maxlun, 7);
  EXPECT_EQ(Cnf::units(r.st.cnflist).size(), 8u);
}

// On a disk of 65535 tracks the running count passes 16 bits: the third
// unit must be clipped at the disk's end, not wrapped round.
TEST(Reader, ClipsInThirtyTwoBits) {
  Cnf r;
  ASSERT_EQ(r.text("LARGE:4368:0:4368:14:0:1\n30000:0:4\n30000:0:4\n-1:0:4\n0\n"), -1) << r.con.err();
  auto units = Cnf::units(r.st.cnflist);
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[2]->ntrks, 65535 - 60001);
  EXPECT_EQ(units[2]->scyl, 60001 / 15);
  EXPECT_EQ(units[2]->shead, 60001 % 15);
}

TEST(Text, ReadsMsdosConventions) {
  struct Case {
    const char* what;
    std::string text;
    const char* name;
    int ntrks;
  };
  const Case cases[] = {
      {"CR LF line ends", "CRLF:305:128:305:3:5:1\r\n200:0:4\r\n0\r\n", "CRLF", 200},
      {"no line end at the end", "LAST:305:128:305:3:5:1\n200:0:4\n0", "LAST", 200},
      {"Ctrl-Z ends the text", "CTRLZ:305:128:305:3:5:1\n200:0:4\n0\n\x1A:::garbage\n", "CTRLZ", 200},
      {"comments and blank lines", "! types\n\n \t\nC:305:128:305:3:5:1\n  ! unit 0\n200:0:4\n\n0\n", "C", 200},
      {"a ! later in a line is text", "A!B:305:128:305:3:5:1\n200!x:0:4\n0\n", "A!B", 200},
      {"a name cut to 15", "ABCDEFGHIJKLMNOPQRST:305:128:305:3:5:1\n200:0:4\n0\n", "ABCDEFGHIJKLMNO", 200},
      {"a cut name loses trailing blanks", "ABCDEFGHIJKLMN  XYZ:305:128:305:3:5:1\n200:0:4\n0\n", "ABCDEFGHIJKLMN",
       200},
      {"a sign alone is 0", "S:305:128:305:3:5:1\n200:-:4\n+\n", "S", 200},
      {"numbers wrap in 16 bits", "W:305:128:305:3:5:1\n65736:0:4\n0\n", "W", 200},
      {"a number field keeps 19 characters", "N:305:128:305:3:5:1\n0000000000000000200:0:4\n0\n", "N", 200},
      {"a 127-character comment is one line", "!" + std::string(126, 'c') + "\nL:305:128:305:3:5:1\n200:0:4\n0\n",
       "L", 200},
  };
  for (const Case& c : cases) {
    Cnf r;
    ASSERT_EQ(r.text(c.text), -1) << c.what << ": " << r.con.err();
    ASSERT_EQ(r.drives().size(), 1u) << c.what;
    EXPECT_STREQ(r.st.cnflist->dname, c.name) << c.what;
    EXPECT_EQ(r.st.cnflist->lulist->ntrks, c.ntrks) << c.what;
  }
}

TEST(Text, AFieldOfTwentyDigitsKeepsOnlyNineteen) {
  Cnf r; // "00...02" cut to nineteen zeros reads as 0: the end line
  EXPECT_EQ(r.text(std::string(kSample) + "00000000000000000002:0:4\n"), 2);
  EXPECT_THAT(r.con.err(), HasSubstr("No logical units defined"));
}

std::string report(int line, const char* drive, const char* reason) {
  return "\aError in TEST.CNF at line " + std::to_string(line) + ": drive name = " + drive + "\n" + reason + "\n";
}

TEST(Errors, ReportTheReasonAndTheLine) {
  const std::string sample = kSample;
  const std::string blanks130(130, ' ');
  struct Case {
    std::string text;
    int line;
    const char* drive;
    const char* reason;
  };
  const Case cases[] = {
      // The drive line.
      {":305:128:305:3:5:1\n-1:0:4\n0\n", 1, "", "Bad drive definition"},
      {"  \t:305:128:305:3:5:1\n-1:0:4\n0\n", 1, "", "Bad drive definition"},
      {"D:305:128:305:0:5:1\n-1:0:4\n0\n", 1, "D", "Bad drive definition"},
      {"D:305:128:305:16:5:1\n-1:0:4\n0\n", 1, "D", "Bad drive definition"},
      {"D:305:128:305:3:16:1\n-1:0:4\n0\n", 1, "D", "Bad drive definition"},
      {"D:305:128:305:3:-1:1\n-1:0:4\n0\n", 1, "D", "Bad drive definition"},
      {"D:x305:128:305:3:5:1\n-1:0:4\n0\n", 1, "D", "Bad drive definition"},
      {"D:305:128:305:3:5\n-1:0:4\n0\n", 1, "D", "Bad drive definition"},
      {"D\n-1:0:4\n0\n", 1, "D", "Bad drive definition"},
      {"D:305:128:305:3:5:0\n-1:0:4\n0\n", 1, "D", "Bad drive definition"},
      {"D:305:128:305:3:5:-1\n-1:0:4\n0\n", 1, "D", "Bad drive definition"},
      {"D:-1:128:305:3:5:1\n-1:0:4\n0\n", 1, "D", "Bad drive definition"},
      // 4370 x 15 and 4096 x 16 tracks do not fit in 16 bits.
      {"D:4369:0:0:14:0:1\n-1:0:4\n0\n", 1, "D", "Bad drive definition"},
      {"D:4095:0:0:15:0:1\n-1:0:4\n0\n", 1, "D", "Bad drive definition"},
      // A comment line and a line of 130 blanks (two pieces) come first.
      {"! one\n" + blanks130 + "\nD:305:128:305:16:5:1\n", 4, "D", "Bad drive definition"},
      // The end of the file inside a definition.
      {sample + "-1:0:4\n", 2, "SAMPLE", "Logical unit definitions not terminated"},
      {sample + "-1:0:4\n! more\n\n", 4, "SAMPLE", "Logical unit definitions not terminated"},
      {sample, 1, "SAMPLE", "Logical unit definitions not terminated"},
      {sample + "100:0:4\n\x1A" "0\n", 2, "SAMPLE", "Logical unit definitions not terminated"},
      // The size of a unit.
      {sample + "x:0:4\n0\n", 2, "SAMPLE", "Bad logical unit size"},
      {sample + ":0:4\n0\n", 2, "SAMPLE", "Bad logical unit size"},
      {sample + "-2:0:4\n0\n", 2, "SAMPLE", "Bad logical unit size"},
      {sample + "100:0:4\n" + blanks130 + "\n-32768:0:4\n0\n", 5, "SAMPLE", "Bad logical unit size"},
      // Nothing of the disk is left for the unit.
      {sample + "-1:0:4\n10:0:4\n0\n", 3, "SAMPLE", "Bad logical unit size"},
      {"TINY:0:0:0:1:0:2\n1:0:1\n0\n", 2, "TINY", "Bad logical unit size"},
      // The number of units.
      {sample + "0\n", 2, "SAMPLE", "No logical units defined"},
      {sample + "! none\n0\n", 3, "SAMPLE", "No logical units defined"},
      {sample + "10:0:1\n10:0:1\n10:0:1\n10:0:1\n10:0:1\n10:0:1\n10:0:1\n10:0:1\n10:0:1\n0\n", 10, "SAMPLE",
       "Too many logical units"},
      // The rest of a unit line.
      {sample + "-1:4:4\n0\n", 2, "SAMPLE", "Bad logical unit definition"},
      {sample + "-1:-1:4\n0\n", 2, "SAMPLE", "Bad logical unit definition"},
      {sample + "-1:0:0\n0\n", 2, "SAMPLE", "Bad logical unit definition"},
      {sample + "-1:0:-4\n0\n", 2, "SAMPLE", "Bad logical unit definition"},
      {sample + "-1:0\n0\n", 2, "SAMPLE", "Bad logical unit definition"},
      {sample + "-1\n0\n", 2, "SAMPLE", "Bad logical unit definition"},
      {sample + "-1:x:4\n0\n", 2, "SAMPLE", "Bad logical unit definition"},
      // No room for one allocation unit, and a directory past 4095 blocks.
      {sample + "1:0:16\n0\n", 2, "SAMPLE", "Bad logical unit definition"},
      {sample + "-1:0:4096\n0\n", 2, "SAMPLE", "Bad logical unit definition"},
      // A later definition names itself.
      {sample + "-1:0:4\n0\nSECOND:305:128:305:3:5:1\n-1:0:0\n0\n", 5, "SECOND", "Bad logical unit definition"},
      // A long name is shown as it was kept.
      {"ABCDEFGHIJKLMNOPQRST:305:128:305:3:5:1\n0\n", 2, "ABCDEFGHIJKLMNO", "No logical units defined"},
  };
  for (const Case& c : cases) {
    Cnf r;
    EXPECT_EQ(r.text(c.text), 2) << c.text;
    EXPECT_EQ(r.con.err(), report(c.line, c.drive, c.reason)) << c.text;
    EXPECT_THAT(r.con.out(), IsEmpty());
  }
}

TEST(Errors, AFileWithoutDefinitionsIsEmpty) {
  for (const char* text : {"", "\n\n", "! only\n  ! comments\n", "\x1A" "D:305:128:305:3:5:1\n-1:0:4\n0\n"}) {
    Cnf r;
    EXPECT_EQ(r.text(text, "NONE.CNF"), 2) << text;
    EXPECT_EQ(r.con.err(), "\aNONE.CNF is empty\n") << text;
  }
}

TEST(Errors, ALongCommentSpillsIntoASecondLine) {
  // 129 characters: the last two are read as a line of their own.
  Cnf r;
  EXPECT_EQ(r.text("!" + std::string(126, 'c') + "xy\n"), 2);
  EXPECT_EQ(r.con.err(), report(2, "xy", "Bad drive definition"));
}

// A folder of its own for the file dialogue, the current folder while the
// test runs.
class Dialogue : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/rz-cnf-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    old = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(old);
    fs::remove_all(dir);
  }
  std::string file(const std::string& name, std::string_view text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }

  fs::path dir, old;
  const std::string ask = "Disk configuration filename [RIVUZAZ.CNF]: ";
  const std::string good = "GOOD:305:128:305:3:5:1\n-1:0:4\n0\n";
};

TEST_F(Dialogue, AnEmptyAnswerReadsTheDefaultFile) {
  file("RIVUZAZ.CNF", good);
  Cnf r("\n");
  EXPECT_EQ(r.dialogue(), -1) << r.con.err();
  EXPECT_EQ(r.con.out(), "\n" + ask);
  EXPECT_STREQ(r.st.cnflist->dname, "GOOD");
}

TEST_F(Dialogue, AsksAgainUntilAFileOpens) {
  const std::string path = file("mine.cnf", good);
  fs::create_directory(dir / "folder");
  Cnf r("nothing.cnf\nfolder\n" + path + "\n");
  EXPECT_EQ(r.dialogue(), -1) << r.con.err();
  EXPECT_EQ(r.con.err(), "\aCan't open: nothing.cnf\n\aCan't open: folder\n");
  EXPECT_EQ(r.con.out(), "\n" + ask + ask + ask);
  EXPECT_STREQ(r.st.cnflist->dname, "GOOD");
}

TEST_F(Dialogue, EndsAtTheEndOfInputInsteadOfRetryingForEver) {
  struct Case {
    std::string input;
    std::string err;
  };
  const Case cases[] = {
      {"", "\aCan't open: RIVUZAZ.CNF\n\aEnd of input\n"},
      {"a.cnf\n", "\aCan't open: a.cnf\n\aEnd of input\n"},
      {"a.cnf\nb.cnf", "\aCan't open: a.cnf\n\aCan't open: b.cnf\n\aEnd of input\n"},
  };
  for (const Case& c : cases) {
    Cnf r(c.input);
    EXPECT_EQ(r.dialogue(), 2) << c.input;
    EXPECT_EQ(r.con.err(), c.err) << c.input;
  }
}

TEST_F(Dialogue, TheDefaultNameTypedOnTheLastLineIsStillTried) {
  file("RIVUZAZ.CNF", good);
  Cnf r("a.cnf\nRIVUZAZ.CNF");
  EXPECT_EQ(r.dialogue(), -1) << r.con.err();
  EXPECT_EQ(r.con.err(), "\aCan't open: a.cnf\n");
  EXPECT_STREQ(r.st.cnflist->dname, "GOOD");
}

TEST_F(Dialogue, ReportsWithTheNameTheOperatorGave) {
  file("bad.cnf", "BAD:305:128:305:3:5:1\n");
  file("empty.cnf", "");
  struct Case {
    std::string input;
    std::string err;
  };
  const Case cases[] = {
      {"bad.cnf\n", "\aError in bad.cnf at line 1: drive name = BAD\nLogical unit definitions not terminated\n"},
      {"empty.cnf\n", "\aempty.cnf is empty\n"},
  };
  for (const Case& c : cases) {
    Cnf r(c.input);
    EXPECT_EQ(r.dialogue(), 2) << c.input;
    EXPECT_EQ(r.con.err(), c.err) << c.input;
  }
}

// The sample file shipped with the program reads, offers the default
// emulated disk of 615 x 4 first, and lays its units as the model expects;
// every precompensation cylinder fits the record of block 0.
TEST(Shipped, SampleConfigurationReads) {
  std::ifstream in(std::string(RIVUZAZ_SOURCE_DIR) + "/RIVUZAZ.CNF", std::ios::binary);
  ASSERT_TRUE(in.is_open());
  Cnf r;
  ASSERT_EQ(r.guarded([&] { rdcnfstream(r.st, in, "RIVUZAZ.CNF"); }), -1) << r.con.err();
  auto drives = r.drives();
  ASSERT_GE(drives.size(), 5u);
  EXPECT_STREQ(drives[0]->dname, "20MB 615x4");
  EXPECT_EQ(drives[0]->maxcyl, 614);
  EXPECT_EQ(drives[0]->maxhead, 3);
  for (const drvdef* d : drives) {
    SCOPED_TRACE(d->dname);
    // Block 0's record keeps a quarter of it in one byte.
    EXPECT_LE(d->wpccyl / 4, 255);
    EXPECT_LE(d->wpccyl, d->maxcyl + 1);
    int32_t s = d->alttrks;
    for (const ludef* u : Cnf::units(d)) {
      EXPECT_EQ(u->scyl * (d->maxhead + 1) + u->shead, s);
      s += u->ntrks;
    }
    EXPECT_LE(s, (d->maxcyl + 1) * (d->maxhead + 1));
  }
}

TEST(Shipped, NamesFitWithoutBeingCut) {
  std::ifstream in(std::string(RIVUZAZ_SOURCE_DIR) + "/RIVUZAZ.CNF");
  int drives = 0;
  for (std::string line; std::getline(in, line);) {
    if (std::count(line.begin(), line.end(), ':') != 6 || line[0] == '!') continue;
    ++drives;
    EXPECT_LE(line.find(':'), 15u) << line;
  }
  EXPECT_GE(drives, 5);
}

} // namespace
} // namespace rz
