#include "tools/vhd.h"

#include <uuid/uuid.h>

#include <cstring>

namespace rz {
namespace {

constexpr std::time_t kVhdEpoch = 946684800; // 2000-01-01 00:00:00 UTC in Unix time

void w32b(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}
void w64b(uint8_t* p, uint64_t v) {
  w32b(p, uint32_t(v >> 32));
  w32b(p + 4, uint32_t(v));
}

// The program's version "major.minor..." as the footer keeps it.
constexpr uint32_t creator_version(const char* v) {
  uint32_t major = 0, minor = 0;
  while (*v >= '0' && *v <= '9') major = major * 10 + uint32_t(*v++ - '0');
  if (*v == '.') ++v;
  while (*v >= '0' && *v <= '9') minor = minor * 10 + uint32_t(*v++ - '0');
  return major << 16 | minor;
}

} // namespace

uint32_t vhd_time(std::time_t unix_time) {
  return unix_time < kVhdEpoch ? 0 : uint32_t(unix_time - kVhdEpoch);
}

uint32_t vhd_checksum(const uint8_t* footer) {
  uint32_t sum = 0;
  for (int i = 0; i < kVhdFooterSize; ++i)
    if (i < kVhdChecksum || i >= kVhdChecksum + 4) sum += footer[i];
  return ~sum;
}

void build_vhd_footer(const VhdDisk& d, uint8_t* f) {
  std::memset(f, 0, kVhdFooterSize);
  std::memcpy(f + kVhdCookie, "conectix", 8);
  w32b(f + kVhdFeatures, 2);
  w32b(f + kVhdVersion, 0x00010000);
  w64b(f + kVhdDataOffset, ~uint64_t(0));
  w32b(f + kVhdTime, d.time);
  std::memcpy(f + kVhdCreatorApp, "rivz", 4);
  w32b(f + kVhdCreatorVersion, creator_version(RIVUZAZ_VERSION));
  std::memcpy(f + kVhdCreatorOs, "Wi2k", 4);
  w64b(f + kVhdOriginalSize, uint64_t(d.bytes()));
  w64b(f + kVhdCurrentSize, uint64_t(d.bytes()));
  f[kVhdGeometry] = uint8_t(d.cylinders >> 8);
  f[kVhdGeometry + 1] = uint8_t(d.cylinders);
  f[kVhdGeometry + 2] = uint8_t(d.heads);
  f[kVhdGeometry + 3] = uint8_t(d.sectors);
  w32b(f + kVhdDiskType, 2);
  std::memcpy(f + kVhdUniqueId, d.id.data(), d.id.size());
  f[kVhdSavedState] = 0;
  w32b(f + kVhdChecksum, vhd_checksum(f));
}

std::array<uint8_t, 16> vhd_random_id() {
  uuid_t u;
  uuid_generate_random(u);
  std::array<uint8_t, 16> id;
  std::memcpy(id.data(), u, id.size());
  return id;
}

} // namespace rz
