// rivuzaz-disk import IMAGE --disk PCDISK: the reverse of export --disk.
// A PC disk (raw, fixed or dynamic VHD) whose partitions are still the
// ones export --disk made of IMAGE gives every partition's volume back
// to its logical unit, listed sectors into their alternates, except the
// unit's first block: the image keeps its own boot record, which the
// export only adjusted for PC readers. Everything is checked before the
// first write, and a refusal changes nothing.
#pragma once

#include <ostream>
#include <string>

#include "platform/file_io.h"

namespace rz {

// Reports on *out; throws Failure (tools/tool_fail.h).
void import_pc_disk(FileIo& io, const std::string& image, const std::string& pc, std::ostream& out);

} // namespace rz
