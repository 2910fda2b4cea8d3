// The shape every on-disk layout here is made for: tracks of 17 sectors of
// 512 bytes, and a disk of so many cylinders and heads.
#pragma once

#include <cstdint>

namespace rz {

constexpr int kSectorsPerTrack = 17;                        // numbered 0 to 16
constexpr int kSectorSize = 512;                            // bytes of a sector's data field
constexpr int kTrackBytes = kSectorsPerTrack * kSectorSize; // a track's bytes in the raw image

// An image's size in cylinders and heads; the sectors of a track are fixed.
struct Geometry {
  int cylinders = 0; // cylinders of the disk
  int heads = 0;     // heads, tracks a cylinder
  // cylinders × heads.
  int64_t tracks() const { return int64_t(cylinders) * heads; }
  // The raw image file's size.
  int64_t image_bytes() const { return tracks() * kTrackBytes; }
  // Equal cylinders and heads.
  bool operator==(const Geometry&) const = default;
};

} // namespace rz
