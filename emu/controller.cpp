#include "emu/controller.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace rz {

void Controller::select() {
  drive_bits_ = 0;
  hangs_ = selected().fault() == DriveFault::hang;
  if (const DiskImage* disk = selected().disk()) {
    switch (disk->fault()) {
      case DriveFault::not_ready: break;
      // A drive whose heads never settle never shows seek complete.
      case DriveFault::seek_error: drive_bits_ = kStReady; break;
      case DriveFault::write_fault: drive_bits_ = kStReady | kStSc | kStWf; break;
      default: drive_bits_ = kStReady | kStSc; break;
    }
  }
  relatch();
}

inline void Controller::finish(uint8_t err, uint8_t extra, int64_t ns) {
  reg(kErr) = err;
  flags_ = uint8_t(extra | (err ? kStErr : 0));
  ns += seek_ns_;
  seek_ns_ = 0;
  drive_ns_ += ns;
  // A drive that hangs keeps busy up after every command that moves or
  // reads it (not after a refused one).
  if (hangs_) [[unlikely]] {
    const uint8_t op = cmd_ & 0xF0;
    const bool drive_cmd = op == kCmdRestore || op == kCmdSeek || op == kCmdRead || op == kCmdWrite ||
                           op == kCmdScanId || op == kCmdFormat;
    if (drive_cmd) {
      hung_ = true;
      return;
    }
  }
  l_.hold = uint32_t(real_timing_ ? std::max<int64_t>(1, (ns + kReadNs - 1) / kReadNs) : busy_reads_);
  open_pending();
}

int64_t Controller::seek_to(Drive& d, int c, int rate) {
  const int64_t ns = int64_t(c > d.cyl ? c - d.cyl : d.cyl - c) * step_ns(rate);
  d.cyl = c;
  return ns;
}

void Controller::start(uint8_t cmd) {
  // A command written while busy is ignored, as on the real chips.
  if (busy()) return;
  // A new command ends any transfer and clears the last one's result.
  cmd_ = cmd;
  reg(kErr) = 0;
  flags_ = 0;
  seek_ns_ = 0;
  close_transfer();
  read_pending_ = false;
  host_fault_.clear();
  const uint8_t op = cmd & 0xF0;
  if (op == kCmdNone) return;
  Drive& d = selected();
  if (!(drive_bits_ & kStReady)) return finish(kErAbort); // a drive that is not ready takes no command
  if (op == kCmdRestore || op == kCmdSeek) rate_ = cmd & 0x0F;
  if (op == kCmdRestore) {
    const int64_t ns = seek_to(d, 0, rate_);
    // A drive that never finds track 0 steps out and gives up.
    d.lost = d.fault() == DriveFault::restore_error;
    return finish(d.lost ? kErTrack0 : 0, 0, ns);
  }
  // Until a restore finds track 0, the chip refuses every command.
  if (d.lost && op != kCmdWrite && op != kCmdFormat) return finish(kErTrack0);
  switch (op) {
    case kCmdSeek: return finish(0, 0, seek_to(d, cylinder(), rate_)); // seeks leave the rotation alone
    case kCmdRead: return do_read(d);
    case kCmdScanId: return do_scanid(d);
    case kCmdWrite:
    case kCmdFormat:
      // Buffered: the 512 data bytes follow the command byte at once.
      open_write();
      return;
    default: return finish(kErAbort);
  }
}

void Controller::execute() {
  close_transfer();
  Drive& d = selected();
  if (!(drive_bits_ & kStReady)) return finish(kErAbort);
  if (d.lost) return finish(kErTrack0);
  if ((cmd_ & 0xF0) == kCmdWrite) return do_write(d);
  return do_format(d);
}

void Controller::host_failure(std::string line) {
  if (host_error_.empty()) host_error_ = line;
  if (host_fault_.empty()) host_fault_ = std::move(line);
}

// Finds sector s's ID on track (c, h) for a read or a write: 0 with the
// heads left just past it and its defect in *def, else the error (a
// defect's ID bits, with *def set, or ID not found).
inline uint8_t Controller::find_id(Drive& d, int c, int h, int s, DefectKind* def) {
  DiskImage& disk = *d.disk();
  // A position outside the disk has no ID: nothing reaches the file.
  if (!disk.contains(c, h)) return kErIdNf;
  const TrackFormat& t = disk.track(c, h);
  const int k = t.formatted && t.id_cyl == c && s < kSectorsPerTrack ? disk.slot_of(c, h, s) : -1;
  // Searched whole turns: the angle stays.
  if (k < 0 || (t.ids[k].flag & kIdMissing)) return kErIdNf;
  *def = disk.defect(c, h, s);
  const uint8_t e = uint8_t((has(*def, DefectKind::abort) ? kErAbort : 0) | (has(*def, DefectKind::no_id) ? kErIdNf : 0));
  if (e) return e;
  seek_ns_ += to_slot(d, k) + kSlotNs;
  d.slot = k + 1 == kSectorsPerTrack ? 0 : k + 1; // the heads are just past the sector
  if (t.ids[k].flag & kIdBad) return kErBadBlock;
  return 0;
}

// Every P-th read of an intermittent sector fails; the count lives in the
// description, so that a run repeats.
bool Controller::intermittent_fails(DiskImage& disk, int c, int h, int s) {
  const DefectMap::Extra* x = disk.defect_extra(c, h, s);
  const int p = x ? x->param : 1;
  return disk.count_use(c, h, s, p) + 1 == p;
}

void Controller::do_read(Drive& d) {
  const int c = cylinder(), h = head(), s = reg(kSec);
  seek_ns_ = seek_to(d, c, rate_); // read, write and format seek to the cylinder register
  read_pending_ = true; // the host takes the buffer whatever the outcome
  DefectKind def = DefectKind::none;
  // The data bits of a sector's other kinds come with its ID's, so that
  // joined kinds set every bit they name.
  const auto data_bits = [&] {
    return uint8_t((has(def, DefectKind::uncorrectable) ? kErUncorr : 0) | (has(def, DefectKind::no_dam) ? kErDamNf : 0));
  };
  if (uint8_t e = find_id(d, c, h, s, &def)) return finish(e == kErBadBlock ? e : uint8_t(e | data_bits()));
  DiskImage& disk = *d.disk();
  if (def == DefectKind::none) {
    if (const uint8_t* v = disk.sector_view(c, h, s)) {
      view_ = v, view_disk_ = &disk, view_c_ = c, view_h_ = h, view_s_ = s;
      return finish(0);
    }
  }
  if (int e = disk.read_sector(c, h, s, buf_)) {
    host_failure(disk, "cannot read", e);
    return finish(kErUncorr);
  }
  uint8_t err = data_bits();
  if (has(def, DefectKind::intermittent) && intermittent_fails(disk, c, h, s)) err |= kErUncorr;
  finish(err, has(def, DefectKind::correctable) ? kStCorr : 0);
}

void Controller::view_to_buffer() {
  const int pos = kSectorSize - view_left_;
  if (!view_disk_->read_view(view_ + pos, buf_ + pos, size_t(view_left_))) view_failed(buf_ + pos, pos, size_t(view_left_));
  view_ = nullptr, view_left_ = 0;
  w_.rd = buf_ + pos, w_.rd_end = buf_ + kSectorSize;
  relatch();
}

void Controller::view_failed(uint8_t* buf, int pos, size_t n) {
  uint8_t whole[kSectorSize];
  if (int e = view_disk_->read_sector(view_c_, view_h_, view_s_, whole)) {
    // As a read whose sector could not be had at the command: the host
    // sees it in the status after the transfer.
    host_failure(*view_disk_, "cannot read", e);
    reg(kErr) = kErUncorr;
    flags_ = kStErr;
    return;
  }
  std::memcpy(buf, whole + pos, n);
}

void Controller::do_write(Drive& d) {
  const int c = cylinder(), h = head(), s = reg(kSec);
  seek_ns_ = seek_to(d, c, rate_);
  if (d.write_faulted()) return finish(0, kStWf);
  DefectKind def = DefectKind::none;
  if (uint8_t e = find_id(d, c, h, s, &def)) return finish(e);
  DiskImage& disk = *d.disk();
  if (has(def, DefectKind::write_fault)) return finish(0, kStWf);
  // A sector's own partial defect stops its first write after K bytes:
  // the rest of the field keeps what it held.
  const bool stops = has(disk.sector_defect(c, h, s), DefectKind::partial) && disk.count_use(c, h, s, 0) == 0;
  if (stops) {
    uint8_t old[kSectorSize];
    if (int e = disk.read_sector(c, h, s, old)) {
      host_failure(disk, "cannot read", e);
      return finish(0, kStWf);
    }
    const int k = disk.defect_extra(c, h, s)->param;
    std::copy(old + k, old + kSectorSize, buf_ + k);
  }
  // Done is reported only once the sector is in the image file.
  if (int e = disk.write_sector(c, h, s, buf_)) {
    host_failure(disk, "cannot write", e);
    return finish(0, kStWf);
  }
  if (stops) {
    // What the stop did must outlast a kill: it happens once.
    if (std::string e = disk.save_counts(); !e.empty()) host_failure(std::move(e));
  }
  finish(0, stops ? kStWf : 0);
}

void Controller::do_scanid(Drive& d) {
  // Scan ID does not seek: it reads the next ID passing on the cylinder
  // where the heads stand.
  const int c = d.cyl, h = head();
  DiskImage& disk = *d.disk();
  if (!disk.contains(c, h) || !disk.track(c, h).formatted) return finish(kErIdNf, 0, kTurnNs);
  const TrackFormat& t = disk.track(c, h);
  // Slots whose ID a stopped format left missing pass unread.
  int64_t ns = kSlotNs;
  int n = 0;
  while (n < kSectorsPerTrack && (t.ids[d.slot].flag & kIdMissing)) {
    d.slot = (d.slot + 1) % kSectorsPerTrack;
    ns += kSlotNs;
    ++n;
  }
  if (n == kSectorsPerTrack) return finish(kErIdNf, 0, kTurnNs);
  const SectorId id = t.ids[d.slot];
  d.slot = (d.slot + 1) % kSectorsPerTrack;
  const DefectKind def = disk.defect(c, h, id.sec);
  const uint8_t e = uint8_t((has(def, DefectKind::abort) ? kErAbort : 0) | (has(def, DefectKind::no_id) ? kErIdNf : 0));
  if (e) return finish(e, 0, ns);
  reg(kCl) = uint8_t(t.id_cyl);
  reg(kCh) = uint8_t(t.id_cyl >> 8);
  reg(kSdh) = uint8_t((reg(kSdh) & 0xF0) | h);
  reg(kSec) = id.sec;
  finish((id.flag & kIdBad) ? kErBadBlock : 0, 0, ns);
}

void Controller::do_format(Drive& d) {
  const int c = cylinder(), h = head();
  seek_ns_ = seek_to(d, c, rate_);
  if (d.write_faulted()) return finish(0, kStWf);
  DiskImage& disk = *d.disk();
  if (!disk.contains(c, h)) return finish(kErIdNf);
  // The image keeps 17 data fields a track in sector order, so the IDs
  // must name each sector 0..16 once.
  if (reg(kSc) != kSectorsPerTrack) return finish(kErAbort);
  TrackFormat t;
  t.formatted = true;
  t.id_cyl = uint16_t(c);
  // The chip writes only the bad-block bit of each flag byte.
  for (int k = 0; k < kSectorsPerTrack; ++k) t.ids[k] = {uint8_t(buf_[2 * k] & kIdBad), buf_[2 * k + 1]};
  if (!t.ids_valid()) return finish(kErAbort);
  bool wf = false;
  for (int s = 0; s < kSectorsPerTrack; ++s) {
    const DefectKind def = disk.defect(c, h, s);
    if (has(def, DefectKind::abort)) return finish(kErAbort);
    wf |= has(def, DefectKind::write_fault);
  }
  if (wf) return finish(0, kStWf);
  // The track's partial defect stops its first format after K IDs: the
  // later ones are missing, their data fields gone.
  const bool stops = has(disk.track_defect(c, h), DefectKind::partial) && disk.count_use(c, h, kAllSectors, 0) == 0;
  if (stops)
    for (int k = disk.defect_extra(c, h, kAllSectors)->param; k < kSectorsPerTrack; ++k) t.ids[k].flag = kIdMissing;
  const int64_t ns = to_slot(d, 0) + kTurnNs; // from the index, one turn
  if (int e = disk.format_track(c, h, t)) {
    host_failure(disk, "cannot write", e);
    return finish(0, kStWf);
  }
  if (stops) {
    // What the stop did must outlast a kill: it happens once.
    if (std::string e = disk.save_counts(); !e.empty()) host_failure(std::move(e));
  }
  d.slot = 0; // a format ends at the index
  finish(0, stops ? kStWf : 0, ns);
}

} // namespace rz
