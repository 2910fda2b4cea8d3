// What the program keeps beside a disk before a change that destroys
// something (see platform/keep_store.h), as one sealed record:
//
//   Offset Length Description
//   0      4      "RZKP"
//   4      1      what: 1 alternates being reordered, 2 a track being marked
//   5      1      version, 1
//   6      2      n: blocks kept (1), sectors of the track (2)
//   8      4      CRC-32 of everything from offset 12 to the end
//   12     ...    1: the record in block 0 before the change (512), the
//                    record being written (512), then n times a block
//                    number (4) and the block's bytes before the change (512)
//                 2: cylinder (2), head (1), zero (1), the record in block 0
//                    the copy belongs to (512), the interleave table of the
//                    new format (n entries: flag, sector), then the track's
//                    n sectors in sector order (512 each)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/interleave.h"

namespace rz {

constexpr size_t kKeepHead = 12;    // bytes before what is kept
constexpr size_t kKeepSector = 512; // bytes of each sector kept

// What a keep record holds; none: not a record as the program writes one.
enum class KeepKind : uint8_t { none = 0, alts = 1, track = 2 };

// One sector's bytes as kept.
using KeptSector = std::array<uint8_t, kKeepSector>;

// Alternates about to be overwritten by a save of the table.
struct KeptAlts {
  KeptSector before{};       // the record in block 0 before the save
  KeptSector after{};        // the record the save writes
  std::vector<uint32_t> blk; // the blocks kept
  std::vector<uint8_t> data; // kKeepSector bytes a block, in blk's order
};

// A track about to be formatted again to mark a bad block.
struct KeptTrack {
  uint16_t cyl = 0;          // the track's cylinder, as stored
  uint8_t head = 0;          // and head
  KeptSector rec{};          // the record in block 0 the copy belongs to
  std::vector<ilvent> ilv;   // the new format's table, one entry a sector
  std::vector<uint8_t> data; // the track's sectors in sector order, kKeepSector bytes each
};

// The sealed record of the alternates.
std::vector<uint8_t> encode_keep(const KeptAlts& k);
// The sealed record of the track (ilv.size() sectors; data holds as many).
std::vector<uint8_t> encode_keep(const KeptTrack& k);

// Whether b begins "RZKP" and holds the CRC-32 of the rest at offset 8.
bool keep_sealed(const uint8_t* b, size_t size);
// What a sealed record of the current version and its kind's length
// holds; none for anything else.
KeepKind keep_kind(const uint8_t* b, size_t size);
// The alternates of a record of kind alts; false for anything else.
bool decode_keep(const uint8_t* b, size_t size, KeptAlts* k);
// The track of a record of kind track; false for anything else.
bool decode_keep(const uint8_t* b, size_t size, KeptTrack* k);

} // namespace rz
