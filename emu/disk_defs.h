// What an emulated disk is made of, apart from its sectors: geometry,
// media defects and drive faults, and their names on command lines and in
// the image's description file (the geometry and the defect kinds with
// their names are the layouts' own, in formats/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/defect_kind.h"
#include "formats/disk_shape.h"

namespace rz {

constexpr int kMaxCylinders = 1024; // ten cylinder bits, as on the drives of the day
constexpr int kMinHeads = 2, kMaxHeads = 16; // the heads an image may have
constexpr uint8_t kFormatFill = 0xE5; // data fields after a format

// A fault of the whole drive.
enum class DriveFault : uint8_t {
  none,
  not_ready,     // ready never shows
  write_fault,   // every write and format: write fault
  seek_error,    // seek complete never shows
  restore_error, // track 0 is never found: a restore and every later command end with it
  hang,          // busy never falls after a drive command
};

constexpr int kAllSectors = -1; // a defect of every sector of a track

// One defect of the description: a sector's, or a whole track's.
struct Defect {
  int cylinder = 0;
  int head = 0;
  int sector = 0; // 0..16 or kAllSectors
  DefectKind kind = DefectKind::none;
  // Kept small (16 bytes a defect), for lists of a whole disk's sectors.
  uint8_t count = 0;  // intermittent: reads so far, modulo P; partial: 1 once it has stopped a command
  uint16_t param = 0; // intermittent: P (1 to 255); partial: K
  bool operator==(const Defect&) const = default;
};

// Everything the description file holds.
struct DiskSpec {
  Geometry geometry;
  bool removable = false;
  DriveFault fault = DriveFault::none;
  std::vector<Defect> defects; // at most one per sector or track, sorted
};

// Empty when the defect's number fits its kind and place, else why not.
std::string check_defect(const Defect& d);
// A fault's name in the description and on the command line ("not-ready").
std::string_view fault_name(DriveFault f);
// The fault a name gives; nullopt for an unknown one.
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
// Numbers and counts, once a defect has one, take four bytes a slot more.
class DefectMap {
 public:
  // A map with no defect, for a disk of geometry g.
  explicit DefectMap(const Geometry& g = {});
  // The map of a list, each defect on the disk, set in the list's order.
  DefectMap(const Geometry& g, const std::vector<Defect>& defects);
  // As set_defect sets one in a list; the defect must be on the disk.
  void set(const Defect& d);
  // The defect acting on one sector (the sector's own, else its track's).
  DefectKind at(int cyl, int head, int sector) const {
    if (slots_.empty()) return DefectKind::none;
    const size_t t = slot(cyl, head);
    const DefectKind own = slots_[t + 1 + size_t(sector)];
    return own != DefectKind::none ? own : slots_[t];
  }
  // The track's whole-track defect, and a sector's own alone.
  DefectKind track_at(int cyl, int head) const { return slots_.empty() ? DefectKind::none : slots_[slot(cyl, head)]; }
  // The sector's own defect, none when only its track has one.
  DefectKind own_at(int cyl, int head, int sector) const {
    return slots_.empty() ? DefectKind::none : slots_[slot(cyl, head) + 1 + size_t(sector)];
  }
  // The number and count of the defect acting on a sector, as at() finds
  // it (kAllSectors: the track's); null when it takes no number.
  struct Extra {
    uint16_t param = 0;
    uint8_t count = 0;
  };
  // Its number and count, changed in place by a counted use.
  Extra* extra(int cyl, int head, int sector);
  // Each defect as the list has it, in its order: the list without
  // making it.
  void each(const std::function<void(const Defect&)>& f) const;
  // The list that set_defect would make, sorted.
  std::vector<Defect> list() const;

 private:
  static constexpr size_t kSlots = kSectorsPerTrack + 1; // the track's, then sectors 0..16
  size_t slot(int cyl, int head) const { return (size_t(cyl) * size_t(g_.heads) + size_t(head)) * kSlots; }
  Geometry g_;
  std::vector<DefectKind> slots_; // empty until the first defect: most disks have none
  std::vector<Extra> extra_; // by slot, as slots_; empty until a defect takes a number
};

} // namespace rz
