// Helpers for the command tests: a readable hexdump of a sector image.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace rz::test {

// One line "oooo: xx xx ..." per 16 bytes that are not all zero; zero
// lines are left out, so an expected dump lists only what is set.
inline std::string hexdump(const uint8_t* p, size_t n) {
  std::string s;
  for (size_t off = 0; off < n; off += 16) {
    bool zero = true;
    for (size_t k = 0; k < 16 && off + k < n; ++k) zero = zero && p[off + k] == 0;
    if (zero) continue;
    char buf[24];
    std::snprintf(buf, sizeof buf, "%04zx:", off);
    s += buf;
    for (size_t k = 0; k < 16 && off + k < n; ++k) {
      std::snprintf(buf, sizeof buf, " %02x", p[off + k]);
      s += buf;
    }
    s += '\n';
  }
  return s;
}

} // namespace rz::test
