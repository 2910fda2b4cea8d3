// rivuzaz-disk, the image tool: makes emulated disks, gives them media
// defects and drive faults, and shows what they hold.
#pragma once

#include <ostream>
#include <string>

#include "emu/disk_image.h"

namespace rz {

// The whole tool; what it prints goes to out and err as it is made (a
// long defect list is never held as text). Status 0, 1 for a failure
// while working, 2 for bad arguments.
int disk_tool(int argc, char** argv, std::ostream& out, std::ostream& err);

// The report of `show`: geometry, fault and defects, the tracks' formats
// with their interleave and bad-block IDs, and block 0's record.
void describe_image(DiskImage& img, const uint8_t* block0, std::ostream& out);

} // namespace rz
