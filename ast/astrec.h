// The AST record in block 0 of a unit (multi-byte fields little-endian;
// a 1-byte field made from a 16-bit value holds its low 8 bits):
//
//   Offset Length Description
//   0      2      magic 0x6D3B (bytes 3B 6D)
//   2      2      maxcyl
//   4      1      maxhead
//   5      1      maxsec (16)
//   6      1      maxlun
//   7      1      wpccyl / 4, truncated toward zero, within 0 to 255
//   8      1      steprate
//   9      2      lzcyl
//   11     40     eight logical-unit slots of 5 bytes at 11 + 5 * n:
//                 scyl (2), shead (1), ntrks (2); zero above maxlun
//   51     1      number of entries
//   52     4 * n  the entries in table order: cyl (2), head (1), sec (1)
//   ...           zero to the end of the sector
//
// Only the magic number, the count and the entries are read back; the
// rest describes the unit to other readers of the disk.
#pragma once

#include <cstdint>

#include "ast/state.h"

namespace rz {

// The offsets of the record's fields, as in the table above.
enum : uint16_t {
  kRecMagic = 0,
  kRecMaxcyl = 2,
  kRecMaxhead = 4,
  kRecMaxsec = 5,
  kRecMaxlun = 6,
  kRecWpc = 7,
  kRecStep = 8,
  kRecLz = 9,
  kRecUnits = 11,
  kRecUnitSize = 5,
  kRecUnitSlots = 8,
  kRecCount = 51,
  kRecEntries = 52,
  kRecEntrySize = 4,
};

// The magic number at offset 0 that makes a sector a record.
constexpr uint16_t kAstMagic = 0x6D3B;

// Builds the record of the current unit and its table in rec (secsize
// bytes).
void astbuild(AstState& st, uint8_t* rec);
// Takes the table from a record read from block 0: 1 and the table valid,
// or 0 and the table empty and not valid.
int astparse(AstState& st, const uint8_t* rec);

} // namespace rz
