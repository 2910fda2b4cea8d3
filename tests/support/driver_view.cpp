#include "tests/support/driver_view.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "ast/ast.h"
#include "ast/astrec.h"
#include "emu/disk_defs.h"
#include "platform/le.h"

namespace rz::test {

int table_capacity(int alttrks) { return std::min(kSectorsPerTrack * alttrks - 1, int(kAstRecMax)); }

DriverView driver_view(const std::string& image, int heads, int capacity) {
  std::ifstream in(image, std::ios::binary);
  if (!in) throw std::runtime_error(image + ": cannot be read");
  const std::string raw{std::istreambuf_iterator<char>(in), {}};
  if (raw.size() < size_t(kSectorSize) || raw.size() % kSectorSize)
    throw std::runtime_error(image + ": not a whole number of sectors");
  const auto* blk0 = reinterpret_cast<const uint8_t*>(raw.data());
  const int64_t blocks = int64_t(raw.size() / kSectorSize);

  DriverView v;
  // Where each block is read from: in place unless listed.
  std::vector<int64_t> from(static_cast<size_t>(blocks));
  for (int64_t b = 0; b < blocks; ++b) from[size_t(b)] = b;
  v.record = r16l(blk0 + kRecMagic) == kAstMagic && blk0[kRecCount] <= capacity;
  if (v.record) {
    for (int i = 0; i < blk0[kRecCount]; ++i) {
      const uint8_t* p = blk0 + kRecEntries + kRecEntrySize * i;
      v.entries.push_back({int16_t(r16l(p)), p[2], p[3]});
    }
    // Walked backwards so that a sector listed twice is read from the
    // alternate of its first entry, as a search from the front finds it.
    for (int i = int(v.entries.size()) - 1; i >= 0; --i) {
      const astent& e = v.entries[size_t(i)];
      const int64_t b = (int64_t(e.cyl) * heads + e.head) * kSectorsPerTrack + e.sec;
      if (e.head < heads && e.sec < kSectorsPerTrack && b >= 0 && b < blocks && i + 1 < blocks)
        from[size_t(b)] = i + 1;
    }
  }
  v.sectors.resize(size_t(blocks));
  for (int64_t b = 0; b < blocks; ++b)
    v.sectors[size_t(b)] =
        std::hash<std::string_view>{}(std::string_view(raw).substr(size_t(from[size_t(b)]) * kSectorSize, kSectorSize));
  return v;
}

std::vector<int64_t> changed_blocks(const DriverView& before, const DriverView& after, int64_t first, int64_t last) {
  std::vector<int64_t> changed;
  for (int64_t b = first; b <= last; ++b)
    if (size_t(b) >= before.sectors.size() || size_t(b) >= after.sectors.size() ||
        before.sectors[size_t(b)] != after.sectors[size_t(b)])
      changed.push_back(b);
  return changed;
}

} // namespace rz::test
