#include "ast/astrec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ast/ast.h"
#include "tests/support/ast_rig.h"

namespace rz::test {
namespace {

std::string hexdump(const std::vector<uint8_t>& b) {
  std::string s;
  char line[24];
  for (size_t o = 0; o < b.size(); o += 16) {
    std::snprintf(line, sizeof line, "%04zx:", o);
    s += line;
    for (size_t i = o; i < o + 16 && i < b.size(); ++i) {
      std::snprintf(line, sizeof line, " %02x", b[i]);
      s += line;
    }
    s += "\n";
  }
  return s;
}

// An expected hexdump from ast/testdata, without its comment lines.
std::string golden(const std::string& name) {
  std::ifstream in(std::string(kSourceDir) + "/ast/testdata/" + name);
  EXPECT_TRUE(in) << name;
  std::string s, line;
  while (std::getline(in, line))
    if (line.empty() || line[0] != '#') s += line + "\n";
  return s;
}

TEST(Astwrite, RecordBytes) {
  struct Case {
    std::vector<astent> table;
    const char* golden;
  };
  const Case cases[] = {
      {{}, "astrec_empty.hex"},
      {{{3, 1, 1}, {10, 1, 9}, {300, 2, 5}}, "astrec_three.hex"},
  };
  for (const Case& c : cases) {
    AstRig r;
    r.format(0, 0);
    r.list(c.table);
    r.st.astdirty = 1;
    EXPECT_EQ(astwrite(r.st), 1) << c.golden;
    EXPECT_EQ(hexdump(read_block(r.img, 0)), golden(c.golden)) << c.golden;
    EXPECT_EQ(r.st.astdirty, 0) << c.golden;
    EXPECT_EQ(r.err(), "") << c.golden;
  }
}

// The byte holds a quarter of the precompensation cylinder. Past 1020 it
// stays at 255: wrapping round would tell a reader "from cylinder 0".
TEST(Astbuild, PrecompensationQuarterStopsAt255) {
  const struct {
    int16_t wpccyl;
    int byte;
  } cases[] = {{0, 0}, {128, 32}, {1023, 255}, {1024, 255}, {2048, 255}, {32767, 255}, {-8, 0}};
  AstRig r;
  std::vector<uint8_t> rec(512);
  for (const auto& c : cases) {
    r.d.wpccyl = c.wpccyl;
    astbuild(r.st, rec.data());
    EXPECT_EQ(int(rec[kRecWpc]), c.byte) << c.wpccyl;
  }
}

TEST(Astwrite, FailedWriteIsReportedAndKeepsDirty) {
  AstRig r; // block 0 is not formatted
  r.list({{3, 1, 1}});
  r.st.astdirty = 1;
  EXPECT_EQ(astwrite(r.st), 0);
  EXPECT_EQ(r.st.astdirty, 1);
  EXPECT_EQ(r.err().rfind("\aRecord not found error\n", 0), 0u);
}

TEST(Astread, ReadsBackWhatWasWritten) {
  AstRig r;
  r.format(0, 0);
  const std::vector<astent> table{{3, 1, 1}, {10, 1, 9}, {300, 2, 5}};
  r.list(table);
  ASSERT_EQ(astwrite(r.st), 1);
  r.list({});
  r.st.astvalid = 0;
  EXPECT_EQ(astread(r.st), 1);
  EXPECT_EQ(r.st.astvalid, 1);
  EXPECT_EQ(r.table(), table);
}

// A record as a foreign or damaged disk may hold it.
std::vector<uint8_t> record(uint16_t magic, int count, const std::vector<astent>& entries) {
  std::vector<uint8_t> b(512, 0);
  b[0] = uint8_t(magic), b[1] = uint8_t(magic >> 8);
  b[51] = uint8_t(count);
  for (size_t k = 0; k < entries.size() && 52 + 4 * k + 3 < b.size(); ++k) {
    b[52 + 4 * k] = uint8_t(entries[k].cyl), b[53 + 4 * k] = uint8_t(entries[k].cyl >> 8);
    b[54 + 4 * k] = entries[k].head, b[55 + 4 * k] = entries[k].sec;
  }
  return b;
}

std::vector<astent> many(int n) {
  std::vector<astent> v;
  for (int k = 0; k < n; ++k) v.push_back({int16_t(10 + k / 17), 2, uint8_t(k % 17)});
  return v;
}

TEST(Astread, AcceptsOrRejectsLeavingNothingBehind) {
  struct Case {
    const char* name;
    int16_t alttrks;
    bool formatted; // whether block 0 can be read at all
    std::vector<uint8_t> rec;
    int result;
    std::vector<astent> table;
  };
  const std::vector<astent> two{{0, 1, 0}, {3, 1, 1}};
  const Case cases[] = {
      {"good", 1, true, record(0x6D3B, 2, two), 1, two},
      {"empty", 1, true, record(0x6D3B, 0, {}), 1, {}},
      {"unreadable block 0", 1, false, {}, 0, {}},
      {"wrong magic", 1, true, record(0x6D3C, 2, two), 0, {}},
      {"count 20 over L = 16", 1, true, record(0x6D3B, 20, many(20)), 0, {}},
      {"count 16 = L", 1, true, record(0x6D3B, 16, many(16)), 1, many(16)},
      {"count 115 with alttrks 7", 7, true, record(0x6D3B, 115, many(115)), 1, many(115)},
      // L = 118 allows it, the sector does not: entry 116 would lie past it.
      {"count 116 with alttrks 7", 7, true, record(0x6D3B, 116, many(115)), 0, {}},
      {"entry in the alternate area", 1, true, record(0x6D3B, 2, {{3, 1, 1}, {0, 0, 16}}), 0, {}},
      {"entry at block 0", 1, true, record(0x6D3B, 1, {{0, 0, 0}}), 0, {}},
      // Taken as stored: entry i keeps block i + 1 as its alternate.
      {"entries out of order", 1, true, record(0x6D3B, 2, {{3, 1, 1}, {0, 1, 0}}), 1, {{3, 1, 1}, {0, 1, 0}}},
      {"a sector twice", 1, true, record(0x6D3B, 2, {{3, 1, 1}, {3, 1, 1}}), 1, {{3, 1, 1}, {3, 1, 1}}},
      // Marking an entry off the drive would flag another sector.
      {"cylinder past maxcyl", 1, true, record(0x6D3B, 2, {{3, 1, 1}, {306, 0, 0}}), 0, {}},
      {"negative cylinder", 1, true, record(0x6D3B, 1, {{-1, 0, 0}}), 0, {}},
      {"head past maxhead", 1, true, record(0x6D3B, 1, {{3, 4, 1}}), 0, {}},
      {"sector past 16", 1, true, record(0x6D3B, 1, {{3, 1, 17}}), 0, {}},
      {"last sector of the disk", 1, true, record(0x6D3B, 1, {{305, 3, 16}}), 1, {{305, 3, 16}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AstRig r(c.alttrks);
    r.st.astab.resize(17u * c.alttrks - 1); // room beyond the record's 115 must not matter
    if (c.formatted) {
      r.format(0, 0);
      ASSERT_EQ(r.put(0, 0, 0, c.rec), 0);
    }
    // The previous unit's table, which must not survive a rejection; and
    // past the sector, in the buffer, bytes that look like an entry.
    r.list({{20, 1, 4}});
    const uint8_t past[4] = {20, 0, 1, 4};
    std::copy(past, past + 4, r.st.secbuf.begin() + 512);
    EXPECT_EQ(astread(r.st), c.result);
    EXPECT_EQ(r.st.astvalid, c.result);
    EXPECT_EQ(r.table(), c.table);
    EXPECT_EQ(r.out() + r.err(), ""); // rejected silently
    if (!c.result) {
      r.at(20, 1, 4);
      EXPECT_EQ(astfind(r.st, r.pos), 0);
    }
  }
}

TEST(Astread, RejectedTableRedirectsNothing) {
  AstRig r;
  r.format(0, 0);
  r.format(20, 1);
  ASSERT_EQ(r.put(0, 0, 0, record(0x1234, 1, {{20, 1, 4}})), 0);
  r.list({{20, 1, 4}});
  EXPECT_EQ(astread(r.st), 0);
  std::vector<uint8_t> data = pattern(4);
  r.at(20, 1, 4);
  EXPECT_EQ(wrsec(r.st, r.pos, data.data()), 0);
  EXPECT_EQ(read_block(r.img, (20 * 4 + 1) * 17 + 4), data);
  EXPECT_EQ(read_block(r.img, 1), std::vector<uint8_t>(512, 0xE5));
}

} // namespace
} // namespace rz::test
