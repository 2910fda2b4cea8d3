// The AST record in block 0 of a unit: the drive it describes and the
// alternate sector table (multi-byte fields little-endian; a 1-byte field
// made from a 16-bit value holds its low 8 bits):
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
//   52     4 * n  the entries in table order: cyl (2), head (1), sec (1);
//                 entry k's data lives in alternate block k + 1
//   ...           zero to the end of the sector
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rz {

// The offsets and sizes of the table above.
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

constexpr uint16_t kAstMagic = 0x6D3B;      // the record's first two bytes
constexpr uint16_t kAstRecMaxEntries = 115; // (512 - 52) / 4: what one record sector holds

// One logical unit's slot: where it starts and its tracks.
struct AstUnit {
  uint16_t scyl = 0;  // cylinder of its first track
  uint8_t shead = 0;  // head of its first track
  uint16_t ntrks = 0; // its tracks
};

// One entry: a sector of the table.
struct AstEntry {
  uint16_t cyl = 0;          // as stored; the program reads it as signed
  uint8_t head = 0, sec = 0; // head and sector, from 0
  // Equal cylinder, head and sector.
  bool operator==(const AstEntry&) const = default;
};

// The record's fields.
struct AstRecord {
  uint16_t maxcyl = 0;                                                 // highest cylinder
  uint8_t maxhead = 0, maxsec = 0, maxlun = 0, wpc4 = 0, steprate = 0; // as the table above has them
  uint16_t lzcyl = 0;                                                  // landing zone cylinder
  AstUnit units[kRecUnitSlots];                                        // zero above maxlun
  uint8_t count = 0;                                                   // as recorded
  std::vector<AstEntry> entries;                                       // at most kAstRecMaxEntries
};

// Fills the first `size` bytes of sector (at least 512) with the record:
// its count as given, its first kAstRecMaxEntries entries, zero after.
void encode_ast_record(const AstRecord& rec, uint8_t* sector, size_t size);
// False when the sector does not begin with the magic number; else the
// fields, and the entries the count names that fit in the sector.
bool decode_ast_record(const uint8_t* sector, AstRecord* rec);

} // namespace rz
