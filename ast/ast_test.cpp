#include "ast/ast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/ast_rig.h"
#include "config/model.h"

namespace rz::test {
namespace {

std::string badline(int c, int h, int s) {
  return "\nBad sector at Cyl " + std::to_string(c) + ", Head " + std::to_string(h) + ", Sector " +
         std::to_string(s) + ": ";
}

// Each append gives the index its entry has after the sort, which the
// surface check copies the sector's data for.
TEST(Astadd, AppendsInSortedOrderAndGivesTheEntrysIndex) {
  AstRig r;
  r.list({});
  const struct {
    astent e;
    int index;
  } cases[] = {{{10, 2, 5}, 0}, {{3, 1, 1}, 0}, {{10, 1, 9}, 1}};
  for (const auto& c : cases) {
    r.at(c.e.cyl, c.e.head, c.e.sec);
    EXPECT_EQ(astappend(r.st, r.pos), c.index);
    EXPECT_EQ(r.out(), badline(c.e.cyl, c.e.head, c.e.sec) + "appended to AST\n");
  }
  r.at(10, 1, 9);
  EXPECT_EQ(astadd(r.st, r.pos), 1) << "listed already: its index, silently";
  EXPECT_EQ(r.out(), "");
  EXPECT_EQ(r.table(), (std::vector<astent>{{3, 1, 1}, {10, 1, 9}, {10, 2, 5}}));
  EXPECT_EQ(r.st.astdirty, 1);
  EXPECT_EQ(r.err(), "");
}

// Fills the table with n sectors outside the alternate area of any
// alternate area up to 7 tracks.
std::vector<astent> many(int n) {
  std::vector<astent> v;
  for (int k = 0; k < n; ++k) v.push_back({int16_t(10 + k / 17), 0, uint8_t(k % 17)});
  return v;
}

TEST(Astadd, RefusalsInTheirOrderOfChecks) {
  struct Case {
    const char* name;
    int16_t alttrks;
    uint16_t valid;
    std::vector<astent> before;
    astent add;
    std::string out, err;
  };
  const Case cases[] = {
      {"already listed: silent", 1, 1, {{10, 2, 5}}, {10, 2, 5}, "", ""},
      {"not valid", 1, 0, {}, {10, 2, 5}, badline(10, 2, 5), "\aAST invalid, can't append to AST\n"},
      {"not valid beats listed", 1, 0, {}, {0, 0, 5}, badline(0, 0, 5), "\aAST invalid, can't append to AST\n"},
      {"L = 16 reached", 1, 1, many(16), {20, 1, 1}, badline(20, 1, 1), "\aAST overflow, can't append to AST\n"},
      {"full beats system sector", 1, 1, many(16), {0, 0, 5}, badline(0, 0, 5),
       "\aAST overflow, can't append to AST\n"},
      // alttrks 7 gives L = 118, but the record holds 115.
      {"115 in the record", 7, 1, many(115), {40, 1, 1}, badline(40, 1, 1), "\aAST overflow, can't append to AST\n"},
      {"system sector", 1, 1, {}, {0, 0, 5}, badline(0, 0, 5), "\asystem sector, can't append to AST\n"},
      {"last alternate", 1, 1, {}, {0, 0, 16}, badline(0, 0, 16), "\asystem sector, can't append to AST\n"},
      {"block 0", 1, 1, {}, {0, 0, 0}, badline(0, 0, 0), "\asystem sector, can't append to AST\n"},
      {"alternate on cylinder 1", 7, 1, {}, {1, 2, 16}, badline(1, 2, 16), "\asystem sector, can't append to AST\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AstRig r(c.alttrks);
    r.list(c.before);
    r.st.astvalid = c.valid;
    r.st.astdirty = 0;
    r.at(c.add.cyl, c.add.head, c.add.sec);
    // The one listed already gives its index, a refused one -1.
    EXPECT_EQ(astadd(r.st, r.pos), c.out.empty() ? 0 : -1);
    EXPECT_EQ(r.out(), c.out);
    EXPECT_EQ(r.err(), c.err);
    EXPECT_EQ(r.table(), c.before);
    EXPECT_EQ(r.st.astdirty, 0);
  }
}

TEST(Astadd, RecordLimitHoldsWhateverRoomTheTableHas) {
  AstRig r(7);
  r.st.astab.resize(118); // room for every alternate of L = 118
  r.list(many(115));
  r.at(40, 1, 1);
  astadd(r.st, r.pos);
  EXPECT_EQ(r.err(), "\aAST overflow, can't append to AST\n");
  EXPECT_EQ(r.st.astcnt, 115);
}

TEST(Astadd, FirstSectorsPastTheAlternateAreaAreTaken) {
  struct Case {
    int16_t alttrks;
    astent add;
  };
  for (const Case& c : {Case{1, {0, 1, 0}}, Case{7, {1, 3, 0}}, Case{7, {40, 3, 16}}}) {
    AstRig r(c.alttrks);
    r.list(many(c.alttrks == 7 ? 114 : 0));
    r.at(c.add.cyl, c.add.head, c.add.sec);
    astadd(r.st, r.pos);
    EXPECT_EQ(r.out(), badline(c.add.cyl, c.add.head, c.add.sec) + "appended to AST\n");
    EXPECT_EQ(r.err(), "");
  }
}

TEST(Astdeltrk, DropsOneTracksEntries) {
  struct Case {
    std::vector<astent> table;
    astent trk;
    std::vector<astent> after;
    uint16_t dirty;
  };
  const std::vector<astent> sorted{{3, 1, 1}, {5, 0, 2}, {5, 0, 9}, {7, 2, 3}};
  // As a record read from disk may hold them: a track's entries apart.
  const std::vector<astent> apart{{5, 0, 9}, {3, 1, 1}, {5, 0, 2}, {7, 2, 3}};
  const std::vector<astent> apart_last{{3, 1, 1}, {5, 0, 2}, {7, 2, 3}, {5, 0, 9}};
  const Case cases[] = {
      {sorted, {5, 0, 0}, {{3, 1, 1}, {7, 2, 3}}, 1},
      // The last entries go without moving anything: nothing to mark anew.
      {sorted, {7, 2, 0}, {{3, 1, 1}, {5, 0, 2}, {5, 0, 9}}, 0},
      {sorted, {4, 0, 0}, sorted, 0},
      {sorted, {3, 1, 0}, {{5, 0, 2}, {5, 0, 9}, {7, 2, 3}}, 1},
      {apart, {5, 0, 0}, {{3, 1, 1}, {7, 2, 3}}, 1},
      {apart_last, {5, 0, 0}, {{3, 1, 1}, {7, 2, 3}}, 1},
      {{{5, 0, 9}, {5, 0, 9}, {3, 1, 1}}, {5, 0, 0}, {{3, 1, 1}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.table) + " track " + std::to_string(c.trk.cyl) + "," +
                 std::to_string(c.trk.head));
    State st;
    st.astab.assign(16, astent{});
    std::copy(c.table.begin(), c.table.end(), st.astab.begin());
    st.astcnt = uint8_t(c.table.size());
    for (uint16_t k = 0; k < st.astcnt; ++k) st.astalt[k] = uint16_t(k + 1);
    astdeltrk(st, c.trk.cyl, c.trk.head);
    EXPECT_EQ(std::vector<astent>(st.astab.begin(), st.astab.begin() + st.astcnt), c.after);
    EXPECT_EQ(st.astdirty, c.dirty);
    // Each entry left takes the block that holds its data along.
    for (uint16_t k = 0; k < st.astcnt; ++k) {
      const auto was = std::find(c.table.begin(), c.table.end(), st.astab[k]);
      EXPECT_EQ(st.astalt[k], was - c.table.begin() + 1) << k;
    }
  }
}

// A table read from disk out of order, a sector in it twice: an append
// sorts it, each entry keeping the block of its data, and of the doubled
// sector the first entry (whose block the driver reads) stays.
TEST(Astsort, AnUnsortedTableKeepsEachEntrysDataAndTheFirstOfADoubledSector) {
  AstRig r(2);
  r.list({{20, 1, 4}, {10, 2, 5}, {20, 1, 4}, {3, 1, 1}});
  r.at(10, 2, 6);
  astadd(r.st, r.pos);
  EXPECT_EQ(r.out(), badline(10, 2, 6) + "appended to AST\n");
  EXPECT_EQ(r.table(), (std::vector<astent>{{3, 1, 1}, {10, 2, 5}, {10, 2, 6}, {20, 1, 4}}));
  EXPECT_EQ(std::vector<uint16_t>(r.st.astalt, r.st.astalt + 4), (std::vector<uint16_t>{4, 2, 0, 1}));
}

TEST(Wrsec, ListedSectorGoesToItsAlternate) {
  struct Case {
    astent sec;
    int64_t block; // where the data lands
  };
  const Case cases[] = {
      {{5, 0, 9}, 3}, // third entry: block 3 = cylinder 0, head 0, sector 3
      {{3, 1, 1}, 1},
      {{6, 1, 4}, (6 * 4 + 1) * 17 + 4}, // not listed: in place
  };
  for (const Case& c : cases) {
    AstRig r;
    r.format(0, 0);
    r.format(3, 1);
    r.format(5, 0);
    r.format(6, 1);
    r.list({{3, 1, 1}, {5, 0, 2}, {5, 0, 9}, {7, 2, 3}});
    std::vector<uint8_t> data = pattern(9);
    r.at(c.sec.cyl, c.sec.head, c.sec.sec);
    EXPECT_EQ(wrsec(r.st, r.pos, data.data()), 0);
    EXPECT_EQ(read_block(r.img, c.block), data);
    int64_t home = chs2blk(r.st, c.sec.cyl, c.sec.head, c.sec.sec);
    if (c.block != home) {
      EXPECT_EQ(read_block(r.img, home), std::vector<uint8_t>(512, 0xE5));
    }
  }
}

TEST(Wrsec, FailureIsReported) {
  AstRig r;
  r.format(0, 0); // the alternate is fine, the track itself is not formatted
  r.list({{8, 3, 2}});
  std::vector<uint8_t> data = pattern(1);
  r.at(8, 3, 3);
  EXPECT_EQ(wrsec(r.st, r.pos, data.data()), 11);
  EXPECT_EQ(r.err().rfind("\aRecord not found error\nhpdat\thperr", 0), 0u);
}

} // namespace
} // namespace rz::test
