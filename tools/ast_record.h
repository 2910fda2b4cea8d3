// The bad-sector table record that the program keeps in block 0 of a
// disk, decoded for display. Multi-byte fields are little-endian:
//   Offset Length Description
//   0      2      magic 0x6D3B
//   2      2      highest cylinder
//   4      1      highest head
//   5      1      highest sector (16)
//   6      1      highest logical unit number
//   7      1      write precompensation cylinder / 4
//   8      1      step rate code
//   9      2      landing zone cylinder
//   11     40     eight logical-unit slots of 5 bytes: first cylinder (2),
//                 first head (1), tracks (2)
//   51     1      number of entries
//   52     4 each entries: cylinder (2), head (1), sector (1)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ast/ast.h"
#include "ast/astrec.h"

namespace rz {

constexpr int kAstMaxEntries = kAstRecMax; // 115 fit in the sector

struct AstUnit {
  uint16_t scyl = 0;
  uint8_t shead = 0;
  uint16_t ntrks = 0;
};

struct AstEntry {
  uint16_t cyl = 0;
  uint8_t head = 0, sec = 0;
  bool operator==(const AstEntry&) const = default;
};

struct AstRecord {
  uint16_t maxcyl = 0;
  uint8_t maxhead = 0, maxsec = 0, maxlun = 0, wpc4 = 0, steprate = 0;
  uint16_t lzcyl = 0;
  AstUnit units[8];
  uint8_t count = 0;             // as recorded
  std::vector<AstEntry> entries; // at most kAstMaxEntries
};

// False when the sector does not begin with the magic number.
bool decode_ast_record(const uint8_t* sector, AstRecord* rec);
// The record as lines of text, for the image tool's report.
std::string describe_ast_record(const AstRecord& rec);

} // namespace rz
