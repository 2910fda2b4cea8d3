// The kept file of a disk image: IMAGE.keep beside it (see keep_store.h),
// named after the image's real path so that every name of the image finds
// it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_io.h"

namespace rz {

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
// Removes the file; a missing one is no failure. Empty or "PATH: why".
std::string keep_drop(FileIo& io, const std::string& image);

} // namespace rz
