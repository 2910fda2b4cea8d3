// The geometry arithmetic of the drive model: unit records, track ranges,
// sector stepping, block numbers and logical-unit sets.
#include "config/model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/unwind.h"
#include "tests/support/fakes.h"

namespace rz {
namespace {

using testing::IsEmpty;

// A state whose current drive has maxhead + 1 heads, alttrks alternate
// tracks and units of the given sizes laid back to back, as the reader
// lays them.
struct Drive {
  Drive(int16_t maxhead, int16_t alttrks, std::vector<uint16_t> sizes) {
    d.maxcyl = 305;
    d.maxhead = maxhead;
    d.alttrks = alttrks;
    d.maxlun = static_cast<int16_t>(sizes.size() - 1);
    uint16_t s = static_cast<uint16_t>(alttrks);
    for (uint16_t n : sizes) {
      units.push_back(std::make_unique<ludef>());
      ludef* u = units.back().get();
      u->scyl = static_cast<int16_t>(s / (maxhead + 1));
      u->shead = static_cast<uint8_t>(s % (maxhead + 1));
      u->ntrks = n;
      u->next = d.lulist;
      d.lulist = u;
      s = static_cast<uint16_t>(s + n);
    }
    st.con = &con;
    st.curdrv = &d;
  }

  test::ScriptConsole con;
  State st;
  drvdef d;
  std::vector<std::unique_ptr<ludef>> units; // in unit order
};

TEST(Gldp, FindsEveryUnitDownTheChain) {
  Drive t(3, 1, {10, 20, 30});
  EXPECT_EQ(gldp(t.st, &t.d, 2), t.d.lulist); // maxlun heads the chain
  for (int16_t n = 0; n <= 2; ++n) EXPECT_EQ(gldp(t.st, &t.d, n), t.units[n].get()) << n;
  EXPECT_EQ(gldp(t.st, &t.d, 0)->next, nullptr);
}

TEST(Gldp, EndsTheProgramForANumberOutOfRange) {
  struct Case {
    int16_t lun;
    const char* err;
  };
  for (const Case& c : {Case{3, "gldp botch: lun=3, maxlun=2\n"}, Case{-1, "gldp botch: lun=-1, maxlun=2\n"},
                        Case{-32768, "gldp botch: lun=-32768, maxlun=2\n"}}) {
    Drive t(3, 1, {10, 20, 30});
    try {
      gldp(t.st, &t.d, c.lun);
      ADD_FAILURE() << "returned for " << c.lun;
    } catch (const ProgramEnd& e) {
      EXPECT_EQ(e.status, 2);
    }
    EXPECT_EQ(t.con.err(), c.err);
    EXPECT_THAT(t.con.out(), IsEmpty());
  }
}

TEST(Gldp, EndsTheProgramEvenWithABreakPending) {
  Drive t(3, 1, {10, 20, 30});
  test::FakeBreak brk;
  brk.arm();
  brk.pending = 1;
  t.st.brk = &brk;
  EXPECT_THROW(gldp(t.st, &t.d, 5), ProgramEnd);
  EXPECT_EQ(t.con.err(), "gldp botch: lun=5, maxlun=2\n");
}

TEST(Gldp, EndsTheProgramForAChainShorterThanMaxlun) {
  Drive t(3, 1, {10, 20});
  t.d.maxlun = 2; // a record missing: a consistency failure, not a crash
  EXPECT_THROW(gldp(t.st, &t.d, 0), ProgramEnd);
  EXPECT_EQ(t.con.err(), "gldp botch: lun=0, maxlun=2\n");
}

TEST(Gldlims, GivesFirstAndLastTrack) {
  struct Case {
    int16_t maxhead, alttrks;
    std::vector<uint16_t> sizes;
    int16_t lun;
    uint16_t fc, fh, lc, lh;
  };
  const Case cases[] = {
      {3, 1, {10, 20}, 0, 0, 1, 2, 2},
      {3, 1, {10, 20}, 1, 2, 3, 7, 2},
      {3, 1, {10, 20}, -1, 0, 0, 0, 0},
      {3, 6, {10}, -1, 0, 0, 1, 1},
      // A unit of one track on the last head of a cylinder.
      {3, 3, {1, 5}, 0, 0, 3, 0, 3},
      {3, 3, {1, 5}, 1, 1, 0, 2, 0},
      // The last track of a 65535-track disk: 16 bits are enough.
      {14, 1, {65534}, 0, 0, 1, 4368, 14},
  };
  for (const Case& c : cases) {
    Drive t(c.maxhead, c.alttrks, c.sizes);
    const trkrange r = gldlims(t.st, c.lun);
    EXPECT_EQ(r.firstcyl, c.fc) << c.lun;
    EXPECT_EQ(r.firsthead, c.fh) << c.lun;
    EXPECT_EQ(r.lastcyl, c.lc) << c.lun;
    EXPECT_EQ(r.lasthead, c.lh) << c.lun;
  }
}

TEST(Nextsec, StepsSectorHeadAndCylinder) {
  struct Case {
    int16_t maxhead;
    int16_t cyl;
    uint8_t head, sec;
    int16_t ncyl;
    uint8_t nhead, nsec;
  };
  const Case cases[] = {
      {3, 5, 3, 16, 6, 0, 0}, {3, 5, 2, 16, 5, 3, 0}, {3, 5, 2, 4, 5, 2, 5},
      {15, 0, 15, 16, 1, 0, 0}, {1, 0, 0, 15, 0, 0, 16},
  };
  for (const Case& c : cases) {
    Drive t(c.maxhead, 1, {10});
    chs at{c.cyl, c.head, c.sec};
    nextsec(t.st, at);
    EXPECT_EQ(at.cyl, c.ncyl);
    EXPECT_EQ(at.head, c.nhead);
    EXPECT_EQ(at.sec, c.nsec);
  }
}

TEST(BlockNumbers, ConvertBothWays) {
  struct Case {
    int16_t maxhead;
    uint16_t cyl, head, sec;
    uint32_t blk;
  };
  const Case cases[] = {
      {3, 1, 2, 5, 107},
      {3, 1, 0, 0, 68},
      {3, 0, 0, 0, 0},
      {3, 0, 3, 16, 67},
      // Past 16 bits: 1023 cylinders of 16 heads.
      {15, 1023, 15, 16, 278527},
      {7, 1000, 7, 16, 136135},
  };
  for (const Case& c : cases) {
    Drive t(c.maxhead, 1, {10});
    EXPECT_EQ(chs2blk(t.st, c.cyl, c.head, c.sec), c.blk);
    int16_t cyl = -1;
    uint8_t head = 99, sec = 99;
    blk2chs(t.st, c.blk, &cyl, &head, &sec);
    EXPECT_EQ(cyl, c.cyl) << c.blk;
    EXPECT_EQ(head, c.head) << c.blk;
    EXPECT_EQ(sec, c.sec) << c.blk;
  }
}

TEST(Lunits, MakesTheSetOfTheWords) {
  struct Case {
    int units;
    std::vector<std::string> words;
    uint8_t set;
    const char* err;
  };
  const Case cases[] = {
      // One unit: the words are not looked at.
      {1, {}, 0x01, ""},
      {1, {"ALL"}, 0x01, ""},
      {1, {"5"}, 0x01, ""},
      {3, {"ALL"}, 0x07, ""},
      {8, {"ALL"}, 0xFF, ""},
      {3, {"2", "0", "2"}, 0x05, ""},
      {3, {"3"}, 0x00, "\aBad logical unit number\n"},
      {3, {"-1"}, 0x00, "\aBad logical unit number\n"},
      {3, {"1", "9"}, 0x00, "\aBad logical unit number\n"},
      {3, {}, 0x00, "\aLogical unit not specified\n"},
      // Only the first word is compared with ALL; a word without digits is 0.
      {3, {"1", "ALL"}, 0x03, ""},
      {3, {"AL"}, 0x01, ""},
      {3, {"2X"}, 0x04, ""},
  };
  for (const Case& c : cases) {
    Drive t(3, 1, std::vector<uint16_t>(c.units, 10));
    std::vector<std::string> words = c.words;
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    const uint8_t set = lunits(t.st, static_cast<int16_t>(argv.size()), argv.data());
    std::string shown;
    for (auto& w : c.words) shown += w + " ";
    EXPECT_EQ(set, c.set) << c.units << " units: " << shown;
    EXPECT_EQ(t.con.err(), c.err) << c.units << " units: " << shown;
  }
}

TEST(Lucount, CountsTheUnitsOfASet) {
  struct Case {
    uint8_t set;
    int n;
  };
  for (const Case& c : {Case{0x00, 0}, Case{0x01, 1}, Case{0x05, 2}, Case{0x80, 1}, Case{0xFF, 8}})
    EXPECT_EQ(lucount(c.set), c.n) << int(c.set);
}

} // namespace
} // namespace rz
