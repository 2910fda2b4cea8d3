// rivuzaz-disk show --json: the report of show as one JSON document (the
// keys are listed in the README and stay as they are). Arrays are written
// one element a line as they are made, so a long defect list is never
// held whole.
#pragma once

#include <ostream>

#include "emu/disk_image.h"

namespace rz {

constexpr int kShowJsonVersion = 3; // the document's "schema"; 2 added each defect's "count", 3 "tools"

// block0: the image's block 0 as read from the file.
void describe_image_json(DiskImage& img, const uint8_t* block0, std::ostream& out);

} // namespace rz
