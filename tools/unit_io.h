// rivuzaz-disk export IMAGE --unit N OUT and import IMAGE --unit N VOLUME:
// a logical unit's volume as the companion driver presents it, the unit's
// blocks in order with every listed sector taken from (or put into) its
// alternate, so that FAT tools read it with no offset.
#pragma once

#include <ostream>
#include <string>

#include "platform/file_io.h"

namespace rz {

// Both report on *out and throw Failure (tools/tool_fail.h).
void export_unit(FileIo& io, const std::string& image, int unit, const std::string& out_path, bool force,
                 std::ostream& out);
// Copies the volume file into unit's place, the listed sectors to their alternates.
void import_unit(FileIo& io, const std::string& image, int unit, const std::string& volume, std::ostream& out);

} // namespace rz
