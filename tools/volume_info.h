// What a logical unit's volume says of itself: the FAT geometry of its
// boot record and the volume label of its root directory, read as the
// companion driver reads them (a listed sector from its alternate).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "emu/disk_image.h"
#include "tools/driver_view.h"

namespace rz {

// What a volume's boot record says of it, field by field of its BPB.
struct VolumeInfo {
  int bytes_per_sector = 0, sectors_per_cluster = 0, reserved_sectors = 0, fats = 0;
  int root_entries = 0, total_sectors = 0, media = 0, sectors_per_fat = 0;
  int sectors_per_track = 0, heads = 0, hidden_sectors = 0;
  std::optional<std::string> label; // blanks at the end dropped
};

// Unit n's volume, or nothing when its first block holds no boot record
// (no 55 AA signature, not 512 bytes a sector, on an unformatted track or
// unreadable).
std::optional<VolumeInfo> read_volume(DiskImage& img, const DriverView& view, int n);

} // namespace rz
