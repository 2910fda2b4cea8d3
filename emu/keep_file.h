// The kept file of a disk image, IMAGE.keep beside it (see keep_store.h),
// where earlier versions kept a copy; copies now live in the track file
// (kept_slots.h), and one found here is still put back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "emu/disk_image.h"
#include "platform/file_io.h"

namespace rz {

// Where an earlier version kept an image's copies: IMAGE.keep beside it.
std::string keep_path(const std::string& image);

// The largest kept file that is read back; anything bigger was not
// written by this program.
constexpr size_t kKeepMaxBytes = 1 << 20;

// Writes the file whole (see write_file_atomically), after removing what
// killed writes of it left. Empty or "PATH: why".
std::string keep_put(FileIo& io, const std::string& image, const std::vector<uint8_t>& bytes);
// 1 with the bytes; 0 when there is no file; 2 with *why when something
// there is not a kept file (not a regular file, too big); -1 with *why
// when it cannot be read.
int keep_get(FileIo& io, const std::string& image, std::vector<uint8_t>* bytes, std::string* why);
// Writes a kept copy that is set aside to `path`, or to the first of
// path.1, path.2 ... that is free. Empty or "PATH: why".
std::string keep_save_aside(FileIo& io, const std::string& path, const std::vector<uint8_t>& bytes);
// Empty when nothing waits to be put back on the disk, else one line
// saying where the copy is and what to do: a copy in the track file, or
// an IMAGE.keep that is a kept copy (regular, sealed; anything else
// there is not one, and the program sets it aside or ignores it).
std::string keep_pending(FileIo& io, DiskImage& img);
// Removes the file; a missing one is no failure. Empty or "PATH: why".
std::string keep_drop(FileIo& io, const std::string& image);

} // namespace rz
