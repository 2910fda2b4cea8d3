// The slots of a disk's track file that hold what the program keeps while
// it changes something it must be able to put back (see
// platform/keep_store.h and formats/keep_record.h), after the track
// records (formats/track_record.h), so that every name of the disk finds
// them:
//
//   at kept_area(g), the end of the track records rounded up to 4096,
//   two slots of kKeptSlotBytes, each:
//   Offset Length Description
//   0      4      "RZKS"; zeros: the slot holds nothing
//   4      4      generation: of two slots holding a copy, the larger one's
//                 is the current copy
//   8      4      length n of the copy
//   12     4      CRC-32 of bytes 4 to 11 and of the copy
//   16     n      the copy
//
// A track file ends at its records until something is first kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/disk_shape.h"

namespace rz {

constexpr int64_t kKeptSlotBytes = 1 << 16; // room of one slot
constexpr size_t kKeptSlotHead = 16;         // bytes before the copy
constexpr size_t kKeptMaxCopy = size_t(kKeptSlotBytes) - kKeptSlotHead; // the longest copy a slot holds

// Where the first slot starts in the track file.
int64_t kept_area(const Geometry& g);
// The size of a track file whose slots have been written.
int64_t kept_file_size(const Geometry& g);

// What a slot holds.
struct KeptSlot {
  uint32_t gen = 0;          // its generation
  std::vector<uint8_t> copy; // the copy, at most kKeptMaxCopy bytes
};

// The slot's bytes, head and copy (kKeptSlotHead + copy.size()).
std::vector<uint8_t> encode_kept_slot(const KeptSlot& s);
// Whether the slot (kKeptSlotBytes bytes at b) holds a sealed copy; fills
// *s when it does.
bool decode_kept_slot(const uint8_t* b, KeptSlot* s);
// Whether slot `later`'s generation comes after `earlier`'s, counting
// round past 2^32.
inline bool kept_later(uint32_t later, uint32_t earlier) { return later - earlier < 0x80000000u; }

} // namespace rz
