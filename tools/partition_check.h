// Whether a PC disk's partition tables are still those export --disk
// wrote for a layout (pc_disk.h): the same partitions, where they were,
// of the sizes and types they were, and no others. Only the tables are
// read; what the partitions hold is not looked at.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/pc_disk.h"

namespace rz {

// Reads block b of the PC disk; empty or the one line saying why not.
using ReadBlock = std::function<std::string(int64_t b, uint8_t* sector)>;

// Empty when they match; else one line (no path) naming the first
// partition or entry that differs and how.
std::string match_partitions(const PcLayout& l, const ReadBlock& read);

} // namespace rz
