// export IMAGE --unit N OUT --pc: logical unit N alone as a PC disk, for
// emulators that mount only a disk's first partition: a master boot
// record whose one primary FAT12 partition, from the track after it,
// holds the unit's volume (listed sectors from their alternates, the
// boot record fitted for MS-DOS as export --disk fits it), on the
// smallest disk of 17 sectors a track that holds them. Raw, or a fixed
// or dynamic VHD. IMAGE is only read.
#pragma once

#include <ostream>
#include <string>

#include "platform/file_io.h"
#include "tools/pc_export.h"

namespace rz {

// A PC disk's geometry, 17 sectors a track.
struct PcGeometry {
  int cylinders = 0, heads = 0;
  bool operator==(const PcGeometry&) const = default;
};

// The fewest tracks of a disk of 1 to 16 heads and at most 1024
// cylinders that hold `tracks`; of those, the one with the most heads.
PcGeometry smallest_pc_geometry(int64_t tracks);

// x.out, x.vhd, x.dynamic, x.replace as export --disk takes them. Reports
// on *out; throws Failure (tools/tool_fail.h).
void export_unit_pc(FileIo& io, const PcExport& x, int unit, std::ostream& out);

} // namespace rz
