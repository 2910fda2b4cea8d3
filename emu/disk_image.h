// One emulated disk on the host: the raw image of its sectors (IMAGE, in
// linear block order, nothing else in it), its description (IMAGE.json,
// see sidecar.h, replaced atomically) and its tracks' low-level formats
// (IMAGE.trk, see formats/track_record.h, updated in place). The image is locked
// while open and never held in memory: sectors move with pread/pwrite.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "emu/disk_defs.h"
#include "platform/file_io.h"
#include "emu/mapped_file.h"
#include "formats/track_record.h"

namespace rz {

class AckLog;

// The description's file: IMAGE.json.
std::string sidecar_path(const std::string& image);
// The track file: IMAGE.trk.
std::string track_path(const std::string& image);

// One disk's three files, open and locked; moved sector by sector, never held in memory.
class DiskImage {
 public:
  // read_only locks the image shared, read_write alone.
  enum class Access { read_only, read_write };

  // A new unformatted disk. Refuses when IMAGE exists, or a description or
  // track file holding more than an unfinished create leaves.
  static std::unique_ptr<DiskImage> create(const std::string& path, const Geometry& g, bool removable, FileIo& io,
                                           std::string* error);
  // An existing disk, checked whole (description, sizes, every track
  // record); nullptr with one line "PATH: why" in *error.
  static std::unique_ptr<DiskImage> open(const std::string& path, Access access, FileIo& io, std::string* error);
  ~DiskImage();
  DiskImage(const DiskImage&) = delete;
  DiskImage& operator=(const DiskImage&) = delete;

  // The image's path as given to create or open.
  const std::string& path() const { return path_; }
  // The whole description, its list made from the defects as they are
  // now: for the tools, not for each command.
  DiskSpec spec() const;
  // The drive fault the description gives the disk.
  DriveFault fault() const { return spec_.fault; }
  // As the description has it.
  const Geometry& geometry() const { return spec_.geometry; }
  // Whether the track is on the disk.
  bool contains(int cyl, int head) const {
    return cyl >= 0 && cyl < spec_.geometry.cylinders && head >= 0 && head < spec_.geometry.heads;
  }
  // A track's low-level format (its IDs in slot order), inside the geometry.
  const TrackFormat& track(int cyl, int head) const { return tracks_[size_t(cyl) * spec_.geometry.heads + head]; }
  // The slot holding sector s (0..16) on a track, or -1: the track's
  // slot_of, looked up for every sector a command finds.
  int slot_of(int cyl, int head, int s) const { return slots_[size_t(cyl) * spec_.geometry.heads + head][size_t(s)]; }
  // The media defect acting on a sector inside the geometry.
  DefectKind defect(int cyl, int head, int sec) const { return defects_.at(cyl, head, sec); }
  // The sector's own defect alone, and the track's whole-track one.
  DefectKind sector_defect(int cyl, int head, int sec) const { return defects_.own_at(cyl, head, sec); }
  // The track's whole-track defect.
  DefectKind track_defect(int cyl, int head) const { return defects_.track_at(cyl, head); }
  // The number and count of the defect acting on a sector (kAllSectors:
  // the track's), or null.
  const DefectMap::Extra* defect_extra(int cyl, int head, int sec) { return defects_.extra(cyl, head, sec); }

  // Sector and track transfers on a position inside the geometry; 0 or
  // the errno of the failure (-1: the image file is shorter than it was).
  // A write has reached the image file when it returns 0. Block 0, where
  // a disk keeps its table, is written by pwrite, whose copy of a sector a
  // kill cannot cut in two (a copy into the mapping it can): it holds the
  // old bytes or the new, never a mix.
  int read_sector(int cyl, int head, int sec, uint8_t* buf);
  // The sector's bytes in the image's mapping, when a read there needs
  // no other look (see MappedFile::view), else null: read_sector takes
  // it. Copied out by read_view; valid while the image is open.
  const uint8_t* sector_view(int cyl, int head, int sec) const {
    return data_.view(size_t(block(cyl, head, sec) * kSectorSize), kSectorSize);
  }
  // n bytes of a sector's view from at into buf: false when the copy
  // faulted (then read_sector goes to the file calls for it).
  bool read_view(const uint8_t* at, uint8_t* buf, size_t n) { return data_.read_view(at, buf, n); }
  // Logged to the acknowledgement log before and after, when one is set.
  int write_sector(int cyl, int head, int sec, const uint8_t* buf);
  // Fills the track's data fields with 0xE5 and records its new format.
  int format_track(int cyl, int head, const TrackFormat& t);

  // What an interrupted change kept for the disk, in its track file (see
  // kept_slots.h): 1 with the copy, 0 when nothing is kept, -1 with *why.
  int kept(std::vector<uint8_t>* copy, std::string* why);
  // Keeps the copy on stable storage, replacing what was kept; empty or
  // "PATH: why" (then the old copy stays).
  std::string keep(const std::vector<uint8_t>& copy);
  // Forgets what is kept; empty or "PATH: why". Without `flush` the
  // forgetting reaches stable storage with the next keep or sync (see
  // kept_clear).
  std::string unkeep(bool flush = true);

  // Flushes what the image and track files were given since their last
  // flush to stable storage; 0 or the errno of the failure.
  int sync();
  // The same for the image's blocks first to first + count - 1 alone.
  int sync_blocks(int64_t first, int64_t count);
  // The same for the track file alone.
  int sync_track_file();

  // Replaces the description (geometry must stay); empty or "PATH: why",
  // the old description kept.
  std::string save_spec(const DiskSpec& spec);

  // One more counted use of the numbered defect acting on a sector
  // (kAllSectors: its track's); gives the count before it. The count runs
  // modulo `wrap`, or stops at 1 when wrap is 0. The counts reach the
  // description at save_counts, so that a later run goes on from them.
  int count_use(int cyl, int head, int sec, int wrap);
  // Writes the description when a count changed since it was read or
  // last saved; empty or "PATH: why".
  std::string save_counts();

  // Logs every later sector write and track format to log (null: none); the caller owns it.
  void set_ack_log(AckLog* log) { ack_ = log; }

 private:
  DiskImage(std::string path, FileIo& io) : path_(std::move(path)), io_(io) {}
  std::string load(Access access);
  int64_t block(int cyl, int head, int sec) const {
    return (int64_t(cyl) * spec_.geometry.heads + head) * kSectorsPerTrack + sec;
  }

  std::string path_;
  FileIo& io_;
  int fd_ = -1, trk_fd_ = -1;
  // Perhaps written since the file's last whole flush: set before each
  // write, and at the start, for what an earlier process may have left
  // unflushed.
  bool data_dirty_ = true, trk_dirty_ = true;
  // The description without its defects, which are kept only in the map
  // (with the counts up to date): a list of every sector would take 16
  // bytes an entry, the map 1 to 5 bytes a sector.
  DiskSpec spec_;
  DefectMap defects_;
  bool counts_changed_ = false;
  std::vector<TrackFormat> tracks_;
  std::vector<std::array<int8_t, kSectorsPerTrack>> slots_; // by track, each sector's slot_of
  // By track: the track file holds encode_track(tracks_[t]), so a format
  // that changes nothing need not write it.
  std::vector<bool> recorded_;
  void set_track(size_t t, const TrackFormat& f);
  AckLog* ack_ = nullptr;
  // The data bytes through a shared mapping; what it cannot reach goes
  // through the file calls below.
  MappedFile data_;
  // The data of the track read last by the file calls, so that a pass over
  // a track reads the file once, as a controller reads a track in one
  // turn. Every write goes to the file first and then into this copy; a
  // failed write drops it.
  std::vector<uint8_t> cache_;
  int64_t cache_track_ = -1; // linear track held, or -1
};

// Writes the description file atomically (see write_file_atomically);
// refuses one too long to be read back. Empty or "PATH: why".
std::string write_sidecar(FileIo& io, const std::string& image, const DiskSpec& spec,
                          IfExists if_exists = IfExists::replace);
// The same with the defects of the map (spec.defects passed over).
std::string write_sidecar(FileIo& io, const std::string& image, const DiskSpec& spec, const DefectMap& defects);

} // namespace rz
