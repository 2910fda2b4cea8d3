// A kept copy's slot, byte by byte.
#include "formats/kept_slot.h"

#include <zlib.h>

#include <cstring>

#include "formats/track_record.h"
#include "platform/le.h"

namespace rz {
namespace {

// Turns a kept copy into the bytes of a slot and back, and works out where the slots lie in the
// track file. Encoding and decoding share one CRC over generation, length and copy, so a change to
// any of them makes the slot hold nothing.
constexpr char kMagic[4] = {'R', 'Z', 'K', 'S'};

uint32_t slot_crc(const uint8_t* head, const uint8_t* copy, size_t n) {
  uLong c = ::crc32(0, nullptr, 0);
  c = ::crc32(c, head + 4, 8);
  return uint32_t(::crc32(c, copy, uInt(n)));
}

} // namespace

int64_t kept_area(const Geometry& g) { return (track_file_size(g) + 4095) / 4096 * 4096; }
int64_t kept_file_size(const Geometry& g) { return kept_area(g) + 2 * kKeptSlotBytes; }

std::vector<uint8_t> encode_kept_slot(const KeptSlot& s) {
  std::vector<uint8_t> b(kKeptSlotHead + s.copy.size());
  std::memcpy(b.data(), kMagic, 4);
  w32l(b.data() + 4, s.gen);
  w32l(b.data() + 8, uint32_t(s.copy.size()));
  if (!s.copy.empty()) std::memcpy(b.data() + kKeptSlotHead, s.copy.data(), s.copy.size());
  // Comes last, since the CRC reads the generation and length just stored.
  w32l(b.data() + 12, slot_crc(b.data(), b.data() + kKeptSlotHead, s.copy.size()));
  return b;
}

bool decode_kept_slot(const uint8_t* b, KeptSlot* s) {
  const uint32_t n = r32l(b + 8);
  // The length is bounded before the CRC, which would otherwise read past the slot.
  if (std::memcmp(b, kMagic, 4) != 0 || n > kKeptMaxCopy) return false;
  if (r32l(b + 12) != slot_crc(b, b + kKeptSlotHead, n)) return false;
  s->gen = r32l(b + 4);
  s->copy.assign(b + kKeptSlotHead, b + kKeptSlotHead + n);
  return true;
}

} // namespace rz
