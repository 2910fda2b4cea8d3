// What the program keeps for a disk while it changes something it must be
// able to put back (see keep_store.h), read and written in the two slots
// of the disk's own track file (formats/kept_slot.h holds their layout).
//
// A copy is written whole into the slot that does not hold the current one and
// flushed before the other slot is cleared, so that a kill at any point
// leaves the old copy or the new one current, never a mix.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "emu/disk_defs.h"
#include "formats/kept_slot.h"
#include "platform/file_io.h"

namespace rz {

// 1 with the current copy, 0 when none; -1 with the errno in *err.
int kept_get(FileIo& io, int fd, const Geometry& g, std::vector<uint8_t>* copy, int* err);
// The copy on stable storage and current: 0, or the errno (then the old
// copy, if any, is still current).
int kept_put(FileIo& io, int fd, const Geometry& g, const std::vector<uint8_t>& copy);
// Nothing current any longer, on stable storage unless `flush` is false:
// then only the last write, the current copy's clearing, may still wait
// for the file's next flush (a power loss may bring that copy back, never
// an older one). 0, or the errno.
int kept_clear(FileIo& io, int fd, const Geometry& g, bool flush = true);

} // namespace rz
