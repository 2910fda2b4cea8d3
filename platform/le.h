// Little-endian fields of on-disk layouts, read and written byte by byte.
#pragma once

#include <cstdint>

namespace rz {

// The 16-bit value at p.
inline uint16_t r16l(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// The 32-bit value at p.
inline uint32_t r32l(const uint8_t* p) { return uint32_t(r16l(p)) | uint32_t(r16l(p + 2)) << 16; }
// Stores v at p, low byte first.
inline void w16l(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
// Stores v at p, low byte first.
inline void w32l(uint8_t* p, uint32_t v) {
  w16l(p, uint16_t(v));
  w16l(p + 2, uint16_t(v >> 16));
}

} // namespace rz
