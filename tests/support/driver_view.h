// A disk image as the companion driver reads it: when block 0 holds a
// table record it takes, the sector listed at position i (from 0) is read
// from linear block i + 1, every other sector in its own place.
//
//   DriverView before = driver_view(img, 4, table_capacity(2));
//   ... a session ...
//   DriverView after = driver_view(img, 4, table_capacity(2));
//   for (int64_t b : changed_blocks(before, after, first, last)) ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/state.h"

namespace rz::test {

struct DriverView {
  bool record = false;         // block 0 holds a table the driver takes
  std::vector<astent> entries; // the table as recorded, in order
  // A hash of the 512 bytes the driver reads for each linear block.
  std::vector<std::size_t> sectors;
};

// The entries a driver takes for a disk with this many alternate tracks:
// the alternates of those tracks, and no more than the record holds.
int table_capacity(int alttrks);

// Reads the raw image file (its size gives the blocks). Throws
// std::runtime_error when it cannot be read.
DriverView driver_view(const std::string& image, int heads, int capacity);

// The blocks from first to last (inclusive) that read differently.
std::vector<int64_t> changed_blocks(const DriverView& before, const DriverView& after, int64_t first, int64_t last);

} // namespace rz::test
