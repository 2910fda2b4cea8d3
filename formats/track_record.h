// The low-level format of one track and its fixed-size record in the
// image's track file (IMAGE.trk), which is updated in place, one record
// per format, so that formatting a track costs the same on any disk.
//
// Track file header, at offset 0 (multi-byte fields little-endian):
//   Offset Length Description
//   0      4      magic "RZTF"
//   4      2      version, 1
//   6      2      cylinders
//   8      2      heads
//   10     2      sectors per track, 17
//   12     4      record length, 40
// Track record, at 16 + 40 * (cylinder * heads + head):
//   0      1      state: 0 unformatted, 1 formatted
//   1      1      zero
//   2      2      cylinder written in the track's IDs
//   4      34     the 17 IDs in slot order from the index: flag byte
//                 (0x80 bad block; 0x40 the ID is missing, as a format
//                 that stopped part-way leaves it), sector number
//   38     2      zero
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "formats/disk_shape.h"

namespace rz {

constexpr uint8_t kIdBad = 0x80;     // ID flag: bad block
constexpr uint8_t kIdMissing = 0x40; // not on the disk: a format stopped before this slot

// One sector ID of a track: its flag byte and sector number.
struct SectorId {
  uint8_t flag = 0; // kIdBad, kIdMissing or 0
  uint8_t sec = 0;  // sector number
  // Equal flag and number.
  bool operator==(const SectorId&) const = default;
};

// A track as its record holds it.
struct TrackFormat {
  bool formatted = false;                       // false: nothing else holds
  uint16_t id_cyl = 0;                          // the cylinder its IDs name
  std::array<SectorId, kSectorsPerTrack> ids{}; // in slot order from the index
  // The slot holding sector s, or -1.
  int slot_of(int s) const {
    for (int k = 0; k < kSectorsPerTrack; ++k)
      if (ids[k].sec == s) return k;
    return -1;
  }
  // Whether the IDs name each sector 0..16 once, as the image's data
  // fields in sector order need.
  bool ids_valid() const {
    unsigned seen = 0;
    for (const SectorId& id : ids) {
      if (id.sec >= unsigned(kSectorsPerTrack) || (seen & (1u << id.sec))) return false;
      seen |= 1u << id.sec;
    }
    return true;
  }
  // Equal in every field.
  bool operator==(const TrackFormat&) const = default;
};

constexpr int kTrackHeaderSize = 16; // bytes of the track file header
constexpr int kTrackRecordSize = 40; // bytes of one track record

// Where the record of a track starts in the track file.
inline int64_t track_record_offset(const Geometry& g, int cyl, int head) {
  return kTrackHeaderSize + int64_t(kTrackRecordSize) * (int64_t(cyl) * g.heads + head);
}
// The length of the header and every track's record.
inline int64_t track_file_size(const Geometry& g) { return track_record_offset(g, g.cylinders, 0); }

// Writes the header for the geometry (kTrackHeaderSize bytes).
void encode_track_header(const Geometry& g, uint8_t* out);
// Empty, or why the header does not fit the geometry.
std::string check_track_header(const Geometry& g, const uint8_t* in);

// Writes the track's record (kTrackRecordSize bytes).
void encode_track(const TrackFormat& t, uint8_t* out);
// Empty, or why the record is corrupt (a formatted track must hold each
// sector number 0..16 once).
std::string decode_track(const uint8_t* in, TrackFormat* t);

// The interleave of a formatted track as its ID order shows it: the slots
// from sector 0 to sector 1 (1 to 16), or 0 when the IDs follow no single
// step.
int measured_interleave(const TrackFormat& t);

} // namespace rz
