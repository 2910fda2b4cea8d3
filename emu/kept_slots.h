// What the program keeps for a disk while it changes something it must be
// able to put back (see keep_store.h), stored in the disk's own track file
// after the track records, so that every name of the disk finds it:
//
//   at kept_area(g), the end of the track records rounded up to 4096,
//   two slots of kKeptSlotBytes, each:
//   Offset Length Description
//   0      4      "RZKS"; zeros: the slot holds nothing
//   4      4      generation: of two slots holding a copy, the larger one's
//                 is the current copy
//   8      4      length n of the copy
//   12     4      CRC-32 of bytes 4 to 11 and of the copy
//   16     n      the copy
//
// A track file ends at its records until something is first kept. A copy
// is written whole into the slot that does not hold the current one and
// flushed before the other slot is cleared, so that a kill at any point
// leaves the old copy or the new one current, never a mix.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "emu/disk_defs.h"
#include "platform/file_io.h"

namespace rz {

constexpr int64_t kKeptSlotBytes = 1 << 16;
constexpr size_t kKeptMaxCopy = size_t(kKeptSlotBytes) - 16;

int64_t kept_area(const Geometry& g);
// The size of a track file whose slots have been written.
int64_t kept_file_size(const Geometry& g);

// 1 with the current copy, 0 when none; -1 with the errno in *err.
int kept_get(FileIo& io, int fd, const Geometry& g, std::vector<uint8_t>* copy, int* err);
// The copy on stable storage and current: 0, or the errno (then the old
// copy, if any, is still current).
int kept_put(FileIo& io, int fd, const Geometry& g, const std::vector<uint8_t>& copy);
// Nothing current any longer, on stable storage: 0, or the errno.
int kept_clear(FileIo& io, int fd, const Geometry& g);

} // namespace rz
