// The kept file of a disk image: IMAGE.keep beside it (see keep_store.h).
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

// Writes the file whole under a name nobody can predict, flushes it and
// renames it into place. Empty or "PATH: why".
std::string keep_put(FileIo& io, const std::string& image, const std::vector<uint8_t>& bytes);
// 1 with the bytes, 0 when there is no file, -1 with "PATH: why" (not a
// regular file, too big, unreadable).
int keep_get(FileIo& io, const std::string& image, std::vector<uint8_t>* bytes, std::string* why);
// Removes the file; a missing one is no failure. Empty or "PATH: why".
std::string keep_drop(FileIo& io, const std::string& image);

} // namespace rz
