// Big-endian fields (the VHD's), read and written byte by byte.
#pragma once

#include <cstdint>

namespace rz {

// The 32-bit value at p, high byte first.
inline uint32_t r32b(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
// The 64-bit value at p, high byte first.
inline uint64_t r64b(const uint8_t* p) { return uint64_t(r32b(p)) << 32 | r32b(p + 4); }
// Stores v at p, high byte first.
inline void w32b(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}
// Stores v at p, high byte first.
inline void w64b(uint8_t* p, uint64_t v) {
  w32b(p, uint32_t(v >> 32));
  w32b(p + 4, uint32_t(v));
}

} // namespace rz
