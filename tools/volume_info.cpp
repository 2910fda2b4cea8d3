#include "tools/volume_info.h"

#include <vector>

#include "formats/dos_volume.h"

namespace rz {
namespace {

// Block b of the disk as the driver gives it; false when it cannot.
bool read_block(DiskImage& img, const DriverView& view, int64_t b, uint8_t* buf) {
  const int heads = img.geometry().heads;
  const int64_t src = view.source(b), track = src / kSectorsPerTrack;
  const int cyl = int(track / heads), head = int(track % heads);
  if (!img.contains(cyl, head) || !img.track(cyl, head).formatted) return false;
  return img.read_sector(cyl, head, int(src % kSectorsPerTrack), buf) == 0;
}

// The first volume label entry of a root directory sector; a zero byte
// at an entry's start ends the directory, 0xE5 marks a deleted entry.
std::optional<std::string> label_in(const uint8_t* dir) {
  for (int off = 0; off + kDeSize <= kSectorSize; off += kDeSize) {
    const uint8_t* e = dir + off;
    if (e[kDeName] == 0) break;
    if (e[kDeName] == 0xE5 || !(e[kDeAttr] & kAttrLabel)) continue;
    std::string s(reinterpret_cast<const char*>(e + kDeName), kLabelLen);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  return std::nullopt;
}

} // namespace

std::optional<VolumeInfo> read_volume(DiskImage& img, const DriverView& view, int n) {
  const UnitSpan u = view.unit(n);
  std::vector<uint8_t> s(kSectorSize);
  if (!read_block(img, view, u.first, s.data())) return std::nullopt;
  BootRecord b;
  if (!decode_boot_record(s.data(), kSectorSize, &b) || b.bytes_per_sector != kSectorSize) return std::nullopt;
  VolumeInfo v;
  v.bytes_per_sector = b.bytes_per_sector;
  v.sectors_per_cluster = b.sectors_per_cluster;
  v.reserved_sectors = b.reserved_sectors;
  v.fats = b.fats;
  v.root_entries = b.root_entries;
  v.total_sectors = b.total_sectors;
  v.media = b.media;
  v.sectors_per_fat = b.sectors_per_fat;
  v.sectors_per_track = b.sectors_per_track;
  v.heads = b.heads;
  v.hidden_sectors = b.hidden_sectors;
  // The root directory follows the reserved sectors and the FATs.
  const int64_t root = int64_t(v.reserved_sectors) + int64_t(v.fats) * v.sectors_per_fat;
  if (root < u.blocks && read_block(img, view, u.first + root, s.data())) v.label = label_in(s.data());
  return v;
}

} // namespace rz
