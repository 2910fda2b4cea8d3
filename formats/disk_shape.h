// The shape every on-disk layout here is made for: tracks of 17 sectors of
// 512 bytes, and a disk of so many cylinders and heads.
#pragma once

#include <cstdint>

namespace rz {

constexpr int kSectorsPerTrack = 17;                        // sectors of a track
constexpr int kSectorSize = 512;                            // bytes of a sector
constexpr int kTrackBytes = kSectorsPerTrack * kSectorSize; // bytes of a track

// A disk's cylinders and heads.
struct Geometry {
  int cylinders = 0; // cylinders of the disk
  int heads = 0;     // heads, tracks a cylinder
  // The disk's tracks.
  int64_t tracks() const { return int64_t(cylinders) * heads; }
  // The bytes of all its sectors.
  int64_t image_bytes() const { return tracks() * kTrackBytes; }
  // Equal cylinders and heads.
  bool operator==(const Geometry&) const = default;
};

} // namespace rz
