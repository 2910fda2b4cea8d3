// rivuzaz-disk adopt: the description and track formats for a raw image
// made elsewhere (a dump of a real drive, another emulator's disk), so
// that rivuzaz and the other commands take it. The raw image itself is
// only read.
#pragma once

#include <ostream>
#include <string>

#include "emu/disk_defs.h"
#include "platform/file_io.h"

namespace rz {

// What adopt is asked: the raw image, its geometry and the interleave its tracks get.
struct AdoptArgs {
  std::string image;
  Geometry geometry;
  int interleave = 1; // 1 to 16, as SKEW takes it
  bool removable = false;
};

// Reports on *out; throws Usage or Failure (tools/tool_fail.h).
void adopt_image(FileIo& io, const AdoptArgs& a, std::ostream& out);

} // namespace rz
