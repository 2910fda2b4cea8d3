// The AST record both ways: the fields of a known record, and the bytes
// that come back from them.
#include "formats/ast_record.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace rz::test {
namespace {

// The bytes of an expected hexdump in ast/testdata ("oooo: xx xx ..."
// lines, comments starting with #).
std::vector<uint8_t> golden_bytes(const std::string& name) {
  std::ifstream in(std::string(RIVUZAZ_SOURCE_DIR) + "/ast/testdata/" + name);
  EXPECT_TRUE(in) << name;
  std::vector<uint8_t> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    // Held as an unsigned integer because extraction into a character type would take single
    // characters and ignore std::hex.
    unsigned byte;
    while (words >> std::hex >> byte) out.push_back(uint8_t(byte));
  }
  return out;
}

TEST(AstRecord, DecodesAKnownRecordAndEncodesItBackByteForByte) {
  const std::vector<uint8_t> sector = golden_bytes("astrec_three.hex");
  // A file that can't be opened fails only an expectation in golden_bytes and gives an empty
  // vector, so this assertion stops the test before decode_ast_record reads through the bare
  // pointer.
  ASSERT_EQ(sector.size(), 512u);
  AstRecord r;
  ASSERT_TRUE(decode_ast_record(sector.data(), &r));
  EXPECT_EQ(r.maxcyl, 305);
  EXPECT_EQ(r.maxhead, 3);
  EXPECT_EQ(r.maxsec, 16);
  EXPECT_EQ(r.maxlun, 1);
  EXPECT_EQ(r.wpc4, 32);
  EXPECT_EQ(r.steprate, 5);
  EXPECT_EQ(r.lzcyl, 319);
  const struct {
    uint16_t scyl;
    uint8_t shead;
    uint16_t ntrks;
  } units[] = {{0, 1, 600}, {150, 1, 623}, {0, 0, 0}};
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(r.units[n].scyl, units[n].scyl) << n;
    EXPECT_EQ(r.units[n].shead, units[n].shead) << n;
    EXPECT_EQ(r.units[n].ntrks, units[n].ntrks) << n;
  }
  EXPECT_EQ(r.count, 3);
  EXPECT_EQ(r.entries, (std::vector<AstEntry>{{3, 1, 1}, {10, 1, 9}, {300, 2, 5}}));
  // Filled with 0xEE so that a byte the encoder leaves unwritten shows up, even where the sector
  // holds zero.
  std::vector<uint8_t> again(512, 0xEE);
  encode_ast_record(r, again.data(), again.size());
  EXPECT_EQ(again, sector);
}

// The number of entries follows the count up to 115 and stays there, while r.count keeps the
// stored byte: 116 decodes as count 116 with 115 entries.
TEST(AstRecord, TakesTheEntriesTheCountNamesThatFitTheSector) {
  const struct {
    const char* name;
    uint8_t count;
    size_t entries;
  } cases[] = {
      {"none", 0, 0},
      {"one", 1, 1},
      {"a full sector", 115, 115},
      {"a count past the sector", 116, 115},
      {"the largest count", 255, 115},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> sector(512);
    // Each byte is the low eight bits of its own offset, so an entry's value shows where it was
    // read from.
    for (size_t i = kRecEntries; i < sector.size(); ++i) sector[i] = uint8_t(i);
    sector[kRecMagic] = 0x3B;
    sector[kRecMagic + 1] = 0x6D;
    sector[kRecCount] = c.count;
    AstRecord r;
    ASSERT_TRUE(decode_ast_record(sector.data(), &r));
    EXPECT_EQ(r.count, c.count);
    ASSERT_EQ(r.entries.size(), c.entries);
    if (c.entries > 0) {
      const size_t last = kRecEntries + kRecEntrySize * (c.entries - 1);
      // The first field is stored low byte first: an entry at offset 508 would hold FC FD FE FF
      // and decode to 0xFDFC, 0xFE, 0xFF.
      EXPECT_EQ(r.entries.back(), (AstEntry{uint16_t(uint8_t(last) | uint8_t(last + 1) << 8), uint8_t(last + 2), uint8_t(last + 3)}));
    }
  }
}

TEST(AstRecord, ASectorWithoutTheMagicNumberIsNone) {
  // The right bytes in the wrong order, a second byte off by one, and the zeros of a blank sector.
  for (const std::vector<uint8_t>& start : {std::vector<uint8_t>{0x6D, 0x3B}, {0x3B, 0x6C}, {0x00, 0x00}}) {
    std::vector<uint8_t> sector(512);
    sector[0] = start[0];
    sector[1] = start[1];
    AstRecord r;
    EXPECT_FALSE(decode_ast_record(sector.data(), &r)) << int(start[0]) << " " << int(start[1]);
  }
}

} // namespace
} // namespace rz::test
