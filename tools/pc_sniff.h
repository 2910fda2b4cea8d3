// What a file is when it is a PC disk rather than a dump of this
// controller's drive: a VHD (its footer's cookie at its end, or the copy
// at its start) or a raw disk whose block 0 holds a partition table, not
// the bad-sector table record.
#pragma once

#include <cstdint>
#include <string>

namespace rz {

// "a VHD", "a PC disk (block 0 holds a partition table)", or empty.
// first and last: the file's first and last 512 bytes.
std::string pc_disk_kind(const uint8_t* first, const uint8_t* last);

} // namespace rz
