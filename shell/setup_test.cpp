// The drive selection menu, the release of unchosen definitions and the
// buffers sized from the chosen alternate areas. The whole dialogue runs
// against the real program in the golden transcripts (tests/golden/setup_*).
#include "shell/setup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config/cnf.h"
#include "base/unwind.h"
#include "tests/support/fakes.h"
#include "tests/support/session.h"

// Every allocation of this test program goes through these, so that a
// test can see how many bytes a call takes while `counting` is set.
namespace {
bool counting = false;
std::size_t counted = 0;

void* take(std::size_t n) {
  if (counting) counted += n;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t n) { return take(n); }
void* operator new[](std::size_t n) { return take(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return take(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace rz {
namespace {

// A state whose cnflist holds definitions named as given, in list order,
// each with `luns` logical units, all in the state's pools.
struct Defs : test::FakeSeams {
  explicit Defs(std::initializer_list<const char*> names, int luns = 2, std::string input = {})
      : FakeSeams(std::move(input)) {
    drvdef** tail = &st.cnflist;
    for (const char* n : names) {
      auto d = std::make_unique<drvdef>();
      std::snprintf(d->dname, sizeof d->dname, "%s", n);
      d->alttrks = 1;
      d->maxlun = static_cast<int16_t>(luns - 1);
      for (int i = 0; i < luns; ++i) {
        auto l = std::make_unique<ludef>();
        l->next = d->lulist;
        d->lulist = l.get();
        st.lupool.push_back(std::move(l));
      }
      *tail = d.get();
      tail = &d->next;
      st.drvpool.push_back(std::move(d));
    }
  }
  drvdef* nth(int i) {
    drvdef* d = st.cnflist;
    while (i-- > 0) d = d->next;
    return d;
  }

};

// Output of one showing of the menu for unit 0 over the definitions A, B.
std::string menu(int unit = 0) {
  return "Drive Selection Menu\n"
         "\t 1\tA               \n"
         "\t 2\tB               \n"
         "Enter drive selection code for unit " +
         std::to_string(unit) + ": ";
}
const std::string kIllegal = "\aIllegal selection - hit ENTER: ";

TEST(Selmenu, AnswersUntilOneIsInTheList) {
  struct Case {
    const char* input;
    int chosen; // index in cnflist
    std::string out;
  };
  const Case cases[] = {
      {"1\n", 0, menu()},
      {"2\n", 1, menu()},
      {"\n2\n", 1, menu() + menu()},
      {"  2 drives\n", 1, menu()},
      {"0\n\n1\n", 0, menu() + kIllegal + menu()},
      {"3\nignored\n2\n", 1, menu() + kIllegal + menu()},
      {"-1\n\n1\n", 0, menu() + kIllegal + menu()},
      {"abc\n\n1\n", 0, menu() + kIllegal + menu()},
      {"+2\n", 1, menu()},
  };
  for (const auto& c : cases) {
    Defs t({"A", "B"}, 2, c.input);
    selmenu(t.st, 0);
    EXPECT_EQ(t.st.unitdrv[0], t.nth(c.chosen)) << c.input;
    EXPECT_EQ(t.con.out(), c.out) << c.input;
    EXPECT_EQ(t.con.err(), "") << c.input;
  }
}

TEST(Selmenu, TwoUnitsMayChooseOneDefinition) {
  Defs t({"A", "B"}, 2, "2\n2\n");
  selmenu(t.st, 0);
  selmenu(t.st, 1);
  EXPECT_EQ(t.st.unitdrv[0], t.nth(1));
  EXPECT_EQ(t.st.unitdrv[1], t.nth(1));
  EXPECT_EQ(t.con.out(), menu(0) + menu(1));
}

// Asking again at the end of input would never end.
TEST(Selmenu, EndOfInputEndsTheProgram) {
  struct Case {
    const char* input;
    std::string out;
  };
  const Case cases[] = {
      {"", menu()},
      {"\n\n", menu() + menu() + menu()},
      {"9\n", menu() + kIllegal},
      {"9", menu() + kIllegal},
      {"x\n\n", menu() + kIllegal + menu()},
  };
  for (const auto& c : cases) {
    Defs t({"A", "B"}, 2, c.input);
    try {
      selmenu(t.st, 0);
      ADD_FAILURE() << "selmenu returned for " << c.input;
    } catch (const ProgramEnd& e) {
      EXPECT_EQ(e.status, 2) << c.input;
    }
    EXPECT_EQ(t.con.out(), c.out) << c.input;
    EXPECT_EQ(t.con.err(), "\aEnd of input\n") << c.input;
    EXPECT_EQ(t.st.unitdrv[0], nullptr) << c.input;
  }
}

TEST(Freeunused, KeepsOnlyChosenDefinitionsAndTheirUnits) {
  struct Case {
    const char* what;
    int16_t maxunit;
    int pick0, pick1; // indexes into A, B, C
    std::string kept;  // names left in cnflist order
  };
  const Case cases[] = {
      {"one drive on the middle one", 0, 1, 0, "B"},
      {"one drive ignores slot 1", 0, 2, 0, "C"},
      {"two drives on the ends", 1, 2, 0, "AC"},
      {"two drives on one", 1, 1, 1, "B"},
  };
  for (const auto& c : cases) {
    Defs t({"A", "B", "C"}, 3);
    t.st.maxunit = c.maxunit;
    t.st.unitdrv[0] = t.nth(c.pick0);
    t.st.unitdrv[1] = t.nth(c.pick1);
    freeunused(t.st);

    std::string names;
    for (drvdef* d = t.st.cnflist; d; d = d->next) names += d->dname;
    EXPECT_EQ(names, c.kept) << c.what;
    ASSERT_EQ(t.st.drvpool.size(), c.kept.size()) << c.what;
    // Every unit left belongs to a kept definition, and all of theirs are left.
    size_t units = 0;
    for (const auto& d : t.st.drvpool) {
      EXPECT_NE(c.kept.find(d->dname), std::string::npos) << c.what;
      for (ludef* l = d->lulist; l; l = l->next) {
        ++units;
        bool pooled = false;
        for (const auto& p : t.st.lupool) pooled |= p.get() == l;
        EXPECT_TRUE(pooled) << c.what;
      }
    }
    EXPECT_EQ(t.st.lupool.size(), units) << c.what;
    EXPECT_EQ(units, 3 * c.kept.size()) << c.what;
  }
}

// A configuration of 400,000 one-unit types once ran out of memory here,
// before the first update question: releasing the unchosen ones must take
// no memory that grows with their number.
TEST(Freeunused, ALongListIsReleasedWithoutMemoryOfItsOwn) {
  constexpr int kTypes = 400000;
  std::string text;
  for (int i = 0; i < kTypes; ++i) text += "T" + std::to_string(i) + ":305:128:305:3:0:2\n-1:0:16\n0\n";
  Defs t({});
  rdcnftext(t.st, text, "BIG.CNF");
  ASSERT_EQ(t.st.drvpool.size(), size_t(kTypes));
  drvdef* pick = t.nth(kTypes / 2);
  t.st.unitdrv[0] = pick;

  counted = 0;
  counting = true;
  freeunused(t.st);
  counting = false;
  EXPECT_LE(counted, 1024u);
  EXPECT_EQ(t.st.cnflist, pick);
  EXPECT_EQ(pick->next, nullptr);
  ASSERT_EQ(t.st.drvpool.size(), 1u);
  EXPECT_EQ(t.st.drvpool[0].get(), pick);
  ASSERT_EQ(t.st.lupool.size(), 1u);
  EXPECT_EQ(t.st.lupool[0].get(), pick->lulist);
}

TEST(Allocbufs, CapacityFromTheLargestChosenAlternateArea) {
  struct Case {
    int16_t maxunit;
    int16_t alt0, alt1;
    uint16_t astmax;
    size_t entries; // what one sector's record can hold caps the table
  };
  const Case cases[] = {
      {0, 1, 9, 16, 16},        // slot 1 unused with one drive
      {1, 1, 2, 33, 33},        {1, 2, 1, 33, 33},   {0, 6, 0, 101, 101},
      {0, 7, 0, 118, 115},      {0, 16, 0, 271, 115},
      // 17 x 3856 - 1 is 65551: kept from wrapping round to 15
      {0, 3856, 0, 65535, 115}, {1, 1, 32767, 65535, 115},
  };
  for (const auto& c : cases) {
    Defs t({"A", "B"});
    t.nth(0)->alttrks = c.alt0;
    t.nth(1)->alttrks = c.alt1;
    t.st.maxunit = c.maxunit;
    t.st.unitdrv[0] = t.nth(0);
    t.st.unitdrv[1] = t.nth(1);
    allocbufs(t.st);
    EXPECT_EQ(t.st.secbuf.size(), kSecbufSize);
    EXPECT_EQ(t.st.astmax, c.astmax) << c.alt0 << " " << c.alt1;
    EXPECT_EQ(t.st.astab.size(), c.entries) << c.alt0 << " " << c.alt1;
  }
}

TEST(Allocbufs, NoAlternateTrackIsOutOfMemory) {
  Defs t({"A"});
  t.nth(0)->alttrks = 0;
  t.st.unitdrv[0] = t.nth(0);
  try {
    allocbufs(t.st);
    ADD_FAILURE() << "allocbufs returned";
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.status, 2);
  }
  EXPECT_EQ(t.con.err(), "\aInsufficient memory\n");
}

// The whole dialogue on the emulated controller, in-process.

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

std::string between(const std::string& text, const std::string& from, const std::string& to) {
  size_t a = text.find(from);
  size_t b = text.find(to, a == std::string::npos ? 0 : a);
  if (a == std::string::npos || b == std::string::npos) return "<not found in>\n" + text;
  return text.substr(a, b + to.size() - a);
}

// A session over one 306 x 4 image (two with `drives` 2) and the fixture
// configuration file as RIVUZAZ.CNF.
struct SetupRun {
  explicit SetupRun(std::string input, const char* cnf = "setup_one.cnf", int drives = 1,
                    uint16_t base = 0x300)
      : s(std::move(input)) {
    s.opt.disk0 = {s.image("disk0.img", 306, 4)};
    if (drives == 2) s.opt.disk1 = {s.image("disk1.img", 306, 4)};
    s.opt.base = base;
    test::copy_source_file(std::string("shell/testdata/") + cnf, s.dir / "RIVUZAZ.CNF");
  }
  test::Session s;
};

const std::string kAllEnter =
    "Hexadecimal base address of controller I/O ports [300]: "
    "\nTesting Hard Disk Controller\n\n"
    "How many drives are attached to your Hard Disk Controller [1]: "
    "\nDisk configuration filename [RIVUZAZ.CNF]: "
    "Drive Selection Menu\n"
    "\t 1\tSETUP 306x4     \n"
    "Enter drive selection code for unit 0: "
    "Drive Selection Menu\n"
    "\t 1\tSETUP 306x4     \n"
    "Enter drive selection code for unit 0: "
    "\nUpdate Hard Disk driver file (Y/N) [NO]: "
    "\nUpdate Power Down program file (Y/N) [NO]: ";

TEST(SetupDialogue, EnterEverywhereWithOneDrive) {
  SetupRun r("\n\n\n\n1\n\n\nexit\n");
  EXPECT_EQ(r.s.run(), 0);
  EXPECT_EQ(between(r.s.out(), "Hexadecimal", "program file (Y/N) [NO]: "), kAllEnter);
  EXPECT_THAT(r.s.out(), HasSubstr("program file (Y/N) [NO]: \nCommands:\n\n"));
  EXPECT_THAT(r.s.out(), EndsWith("logical units to be processed.\n\nCmd: "));
  EXPECT_EQ(r.s.err(), "");

  const State& st = r.s.st;
  EXPECT_EQ(st.hpbase, 0x300);
  EXPECT_EQ(st.hpcsr, 0x307);
  EXPECT_EQ(st.maxunit, 0);
  EXPECT_EQ(st.curunit, 0);
  ASSERT_NE(st.curdrv, nullptr);
  EXPECT_STREQ(st.curdrv->dname, "SETUP 306x4");
  EXPECT_EQ(st.unitdrv[0], st.curdrv);
  EXPECT_EQ(st.restored[0], 1);
  EXPECT_EQ(st.astmax, 16);
  // Checking switched on at set-up, put back by EXIT.
  EXPECT_EQ(r.s.brk.history, (std::vector<uint8_t>{1, 0}));
}

// Set-up starts from the initial values whatever the state held: a
// session run on a State another one has used behaves as on a new one.
TEST(SetupDialogue, StartsFromTheInitialValuesWhateverTheStateHeld) {
  SetupRun r("\n\n\n1\n\n\nDISPLAY\nexit\n");
  State& st = r.s.wire();
  st.skew = 3;
  st.eccmode = 0;
  st.curunit = 1;
  st.astvalid = 1;
  st.astcnt = 5;
  st.restored[0] = 1;
  EXPECT_EQ(r.s.run(), 0) << r.s.err();
  EXPECT_THAT(r.s.out(), HasSubstr("\tUnit:\t\t\t\t0\n"));
  EXPECT_THAT(r.s.out(), HasSubstr("\tSkew Factor:\t\t\t7\n"));
  EXPECT_THAT(r.s.out(), HasSubstr("\nAST is not valid\n"));
  EXPECT_EQ(st.eccmode, 1);
}

TEST(SetupDialogue, BaseAddressAnswers) {
  struct Case {
    uint16_t emulated; // where the controller answers
    const char* answers;
    uint16_t base;
    int refusals;
  };
  const Case cases[] = {
      {0x310, "305\n310\n", 0x310, 1},
      {0x3F0, "XYZ\n3f0\n", 0x3F0, 1},
      {0x3F0, "3F0\n", 0x3F0, 0},
      {0x000, "0x300\n", 0x000, 0}, // the x ends the number
      {0x300, "3g\n-300\n\n", 0x300, 2},
  };
  const std::string refused = "\aMust be a multiple of 10 hex (0, 10, 20, etc.)\n";
  for (const auto& c : cases) {
    SetupRun r(std::string(c.answers) + "\n\n1\n\n\nexit\n", "setup_one.cnf", 1, c.emulated);
    EXPECT_EQ(r.s.run(), 0) << c.answers << r.s.err();
    std::string err;
    for (int i = 0; i < c.refusals; ++i) err += refused;
    EXPECT_EQ(r.s.err(), err) << c.answers;
    EXPECT_EQ(r.s.st.hpbase, c.base) << c.answers;
    EXPECT_EQ(r.s.st.hpsdh, c.base + 6) << c.answers;
  }
}

TEST(SetupDialogue, NoControllerAtTheBaseEndsWithStatusOne) {
  SetupRun r("\n\n\n1\n", "setup_one.cnf", 1, 0x310);
  EXPECT_EQ(r.s.run(), 1);
  EXPECT_THAT(r.s.out(), EndsWith("[300]: \nTesting Hard Disk Controller\n\n"));
  EXPECT_EQ(r.s.err(), "\aController failed to respond\n");
  EXPECT_EQ(r.s.brk.history, (std::vector<uint8_t>{1})) << "checking stays on after a failed set-up";
}

TEST(SetupDialogue, DriveCountAndStartUnit) {
  SetupRun r("\n0\n3\nx\n2\n2\n-1\n1\n\n1\n1\n\n\nexit\n", "setup_one.cnf", 2);
  EXPECT_EQ(r.s.run(), 0);
  EXPECT_EQ(between(r.s.out(), "How many", "Disk configuration"),
            "How many drives are attached to your Hard Disk Controller [1]: "
            "How many drives are attached to your Hard Disk Controller [1]: "
            "How many drives are attached to your Hard Disk Controller [1]: "
            "How many drives are attached to your Hard Disk Controller [1]: "
            "Start with which drive unit [0]: "
            "Start with which drive unit [0]: "
            "Start with which drive unit [0]: "
            "\nDisk configuration");
  EXPECT_EQ(r.s.err(),
            "\aMust be 1 through 2\n\aMust be 1 through 2\n\aMust be 1 through 2\n"
            "\aMust be 0 through 1\n\aMust be 0 through 1\n");
  EXPECT_THAT(r.s.out(), HasSubstr("unit 0: Drive Selection Menu"));
  EXPECT_THAT(r.s.out(), HasSubstr("unit 1: \nUpdate Hard Disk"));
  const State& st = r.s.st;
  EXPECT_EQ(st.maxunit, 1);
  EXPECT_EQ(st.curunit, 1);
  EXPECT_EQ(st.curdrv, st.unitdrv[1]);
  EXPECT_EQ(st.restored[1], 1) << "the start unit is restored";
  EXPECT_EQ(st.restored[0], 0);
}

// Two drive types, one per drive, at base 0x320: the menu offers the file's
// second type first, and the driver learns the larger alternate area.
TEST(SetupDialogue, TwoDrivesTwoTypesPatchTheDriver) {
  SetupRun r("320\n2\n\n\n1\n2\ny\n\nexit\n", "setup_two.cnf", 2, 0x320);
  std::vector<uint8_t> drv(24);
  for (size_t i = 0; i < drv.size(); ++i) drv[i] = static_cast<uint8_t>(0xC0 + i);
  test::write_file(r.s.dir / "KHDIO.BIN", std::string(drv.begin(), drv.end()));
  EXPECT_EQ(r.s.run(), 0);
  EXPECT_EQ(r.s.err(), "");
  const std::string menu =
      "Drive Selection Menu\n"
      "\t 1\tTWO UNITS       \n"
      "\t 2\tEIGHT UNITS     \n";
  EXPECT_EQ(between(r.s.out(), "Drive Selection", "unit 1: "),
            menu + "Enter drive selection code for unit 0: " + menu + "Enter drive selection code for unit 1: ");

  const State& st = r.s.st;
  EXPECT_STREQ(st.unitdrv[0]->dname, "TWO UNITS");
  EXPECT_STREQ(st.unitdrv[1]->dname, "EIGHT UNITS");
  EXPECT_EQ(st.astmax, 33);
  EXPECT_EQ(st.astab.size(), 33u);

  std::vector<uint8_t> want = drv;
  const uint8_t block[] = {0x02, 0x02, 0x08, 0x21, 0x20, 0x03};
  std::copy(std::begin(block), std::end(block), want.begin() + 10);
  std::ifstream f(r.s.dir / "KHDIO.BIN", std::ios::binary);
  std::vector<uint8_t> got{std::istreambuf_iterator<char>(f), {}};
  EXPECT_EQ(got, want) << "offset 16 keeps the driver's own byte";
}

TEST(SetupDialogue, UnchosenTypeIsReleased) {
  SetupRun r("\n\n\n2\n\n\nexit\n", "setup_two.cnf");
  EXPECT_EQ(r.s.run(), 0);
  const State& st = r.s.st;
  ASSERT_EQ(st.drvpool.size(), 1u);
  EXPECT_EQ(st.drvpool[0].get(), st.unitdrv[0]);
  EXPECT_STREQ(st.unitdrv[0]->dname, "EIGHT UNITS");
  EXPECT_EQ(st.lupool.size(), 8u);
  EXPECT_EQ(st.astmax, 16);
}

TEST(SetupDialogue, FailedRestoreAsksWhetherToGoOn) {
  struct Case {
    const char* answer;
    int status;
  };
  for (const Case c : {Case{"y\nexit\n", 0}, Case{"no\n", 2}, Case{"", 2}}) {
    SetupRun r(std::string("\n\n\n1\n\n\n") + c.answer);
    test::set_fault(r.s.dir / "disk0.img", DriveFault::not_ready);
    EXPECT_EQ(r.s.run(), c.status) << c.answer;
    EXPECT_THAT(r.s.err(), EndsWith("\aDrive restore failed\n")) << c.answer;
    EXPECT_THAT(r.s.out(), HasSubstr("[NO]: \nDo you want to continue (Y/N) [NO]: ")) << c.answer;
    EXPECT_EQ(r.s.st.astvalid, 0) << c.answer;
    if (c.status == 0)
      EXPECT_THAT(r.s.out(), EndsWith("Cmd: ")) << c.answer;
    else
      EXPECT_THAT(r.s.out(), Not(HasSubstr("Cmd: "))) << c.answer;
  }
}

TEST(SetupDialogue, EndOfInputAtTheMenuEndsWithStatusTwo) {
  for (const char* input : {"\n\n\n", "\n\n\n\n\n", "\n\n\n7\n"}) {
    SetupRun r(input);
    EXPECT_EQ(r.s.run(), 2) << input;
    EXPECT_EQ(r.s.err(), "\aEnd of input\n") << input;
    EXPECT_THAT(r.s.out(), Not(HasSubstr("Update Hard Disk"))) << input;
  }
}

} // namespace
} // namespace rz
