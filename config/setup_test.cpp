// The drive selection menu, the release of unchosen definitions and the
// buffers sized from the chosen alternate areas. The whole dialogue runs
// against the real program in the golden transcripts (tests/golden/setup_*).
#include "config/setup.h"

#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "shell/unwind.h"
#include "tests/support/fakes.h"

namespace rz {
namespace {

// A state whose cnflist holds definitions named as given, in list order,
// each with `luns` logical units, all in the state's pools.
struct Defs {
  explicit Defs(std::initializer_list<const char*> names, int luns = 2, std::string input = {})
      : con(std::move(input)) {
    st.con = &con;
    st.brk = &brk;
    st.clock = &clock;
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

  test::ScriptConsole con;
  test::FakeBreak brk;
  test::FakeClock clock;
  State st;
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

} // namespace
} // namespace rz
