// What an emulated disk is made of, apart from its sectors: geometry,
// media defects and drive faults, and their names on command lines and in
// the image's description file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rz {

constexpr int kSectorsPerTrack = 17;
constexpr int kSectorSize = 512;
constexpr int kTrackBytes = kSectorsPerTrack * kSectorSize;
constexpr int kMaxCylinders = 1024; // ten cylinder bits, as on the drives of the day
constexpr int kMinHeads = 2, kMaxHeads = 16;
constexpr uint8_t kFormatFill = 0xE5; // data fields after a format

struct Geometry {
  int cylinders = 0;
  int heads = 0;
  int64_t tracks() const { return int64_t(cylinders) * heads; }
  int64_t image_bytes() const { return tracks() * kTrackBytes; }
  bool operator==(const Geometry&) const = default;
};

// A media defect: physical, so it survives formats and writes.
enum class DefectKind : uint8_t {
  none,
  uncorrectable, // read: error + uncorrectable data
  correctable,   // read: data delivered, status corrected
  no_id,         // read, write, scan ID: error + ID not found
  no_dam,        // read: error + data address mark not found
  abort,         // any command on it: error + aborted command
  write_fault,   // write or format: write fault
};

// A fault of the whole drive.
enum class DriveFault : uint8_t { none, not_ready, write_fault };

constexpr int kAllSectors = -1; // a defect of every sector of a track

struct Defect {
  int cylinder = 0;
  int head = 0;
  int sector = 0; // 0..16 or kAllSectors
  DefectKind kind = DefectKind::none;
  bool operator==(const Defect&) const = default;
};

// Everything the description file holds.
struct DiskSpec {
  Geometry geometry;
  bool removable = false;
  DriveFault fault = DriveFault::none;
  std::vector<Defect> defects; // at most one per sector or track, sorted
};

std::string_view defect_name(DefectKind k);
std::optional<DefectKind> parse_defect(std::string_view name);
std::string_view fault_name(DriveFault f);
std::optional<DriveFault> parse_fault(std::string_view name);

// An empty string when the geometry is one the emulator takes, else why not.
std::string check_geometry(const Geometry& g);

// Sets (or with DefectKind::none removes) a defect. A whole-track defect
// replaces the track's sector defects; a sector defect on such a track
// overrides it for that sector. Keeps the list sorted.
void set_defect(DiskSpec& spec, const Defect& d);

// A disk's defects by track, for lookups that cost the same whatever the
// list's length: per track, a slot for its whole-track defect and one for
// each sector's (18 bytes a track, under 300 KB for the largest disk).
class DefectMap {
 public:
  explicit DefectMap(const Geometry& g = {});
  DefectMap(const Geometry& g, const std::vector<Defect>& defects);
  // As set_defect sets one in a list; the defect must be on the disk.
  void set(const Defect& d);
  // The defect acting on one sector (the sector's own, else its track's).
  DefectKind at(int cyl, int head, int sector) const {
    const size_t t = slot(cyl, head);
    const DefectKind own = slots_[t + 1 + size_t(sector)];
    return own != DefectKind::none ? own : slots_[t];
  }
  // The list that set_defect would make, sorted.
  std::vector<Defect> list() const;

 private:
  static constexpr size_t kSlots = kSectorsPerTrack + 1; // the track's, then sectors 0..16
  size_t slot(int cyl, int head) const { return (size_t(cyl) * size_t(g_.heads) + size_t(head)) * kSlots; }
  Geometry g_;
  std::vector<DefectKind> slots_;
};

} // namespace rz
