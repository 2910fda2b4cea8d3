// Volumes judged by FAT tools nobody here wrote: mdir reads the label,
// fsck.fat (read-only) finds nothing to repair. For tests of whole
// preparations.
#pragma once

#include <cstdint>
#include <string>

namespace rz::test {

// What `fsck.fat -n` finds wrong with the volume file `vol`: empty when
// nothing but the label, which the boot record of MS-DOS 2 and 3 does not
// repeat; else its status and output.
std::string fsck_findings(const std::string& vol);

// What mdir and fsck.fat find wrong with the volume of `blocks` blocks at
// block `first` of the raw image `img` (dir: where to put a copy of it):
// empty when mdir shows `label` and fsck.fat finds nothing to repair but
// the label, which the boot record does not carry.
std::string fat_volume_findings(const std::string& dir, const std::string& img, int64_t first, int64_t blocks,
                                const std::string& label);

} // namespace rz::test
