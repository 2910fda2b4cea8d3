#include "platform/controller.h"

namespace rz {

uint8_t Controller::status() {
  Drive& d = selected();
  uint8_t s = flags_;
  if (d.ready()) s |= ST_RDY | ST_SC;
  if (d.write_faulted()) s |= ST_WF;
  if (w_.rd < w_.rd_end || w_.wr < w_.wr_end) s |= ST_DRQ;
  return s;
}

uint8_t Controller::read(unsigned off) {
  // While busy, every register reads as status; each read counts down
  // the modelled delay.
  if (busy_ > 0) {
    if (--busy_ == 0) open_pending();
    return ST_BSY;
  }
  switch (off) {
    case 0: return 0; // no transfer open
    case 1: return err_;
    case 2: return sc_;
    case 3: return sec_;
    case 4: return cl_;
    case 5: return ch_;
    case 6: return sdh_;
    default: return status();
  }
}

void Controller::write(unsigned off, uint8_t v) {
  switch (off) {
    case 0: break; // no transfer open: the byte is lost
    case 1: wpc_ = v; break;
    case 2: sc_ = v; break;
    case 3: sec_ = v; break;
    case 4: cl_ = v; break;
    case 5: ch_ = v; break;
    case 6:
      sdh_ = v;
      // Selecting a drive drops the write fault of the last command (a
      // drive's own fault stays), so one faulty sector does not refuse
      // every later task-file load.
      flags_ &= uint8_t(~ST_WF);
      break;
    default: command(v); break;
  }
}

void Controller::finish(uint8_t err, uint8_t extra) {
  err_ = err;
  flags_ = uint8_t(extra | (err ? ST_ERR : 0));
  busy_ = busy_reads_;
  if (busy_ == 0) open_pending();
}

void Controller::command(uint8_t cmd) {
  // A new command ends any transfer and clears the last one's result.
  cmd_ = cmd;
  err_ = 0;
  flags_ = 0;
  busy_ = 0;
  close_transfer();
  read_pending_ = false;
  const uint8_t op = cmd & 0xF0;
  if (op == CMD_NOP) return;
  Drive& d = selected();
  if (!d.ready()) return finish(ER_ABRT); // a drive that is not ready takes no command
  switch (op) {
    case CMD_RESTORE: d.cyl = 0; return finish(0);
    case CMD_SEEK: d.cyl = cylinder(); return finish(0); // seeks leave the rotation alone
    case CMD_READ: return do_read(d);
    case CMD_SCANID: return do_scanid(d);
    case CMD_WRITE:
    case CMD_FORMAT:
      // Buffered: the 512 data bytes follow the command byte at once.
      open_write();
      return;
    default: return finish(ER_ABRT);
  }
}

void Controller::execute() {
  close_transfer();
  Drive& d = selected();
  if (!d.ready()) return finish(ER_ABRT);
  if ((cmd_ & 0xF0) == CMD_WRITE) return do_write(d);
  return do_format(d);
}

void Controller::host_failure(DiskImage& disk, const char* what, int err) {
  if (host_error_.empty()) host_error_ = io_error(disk.path(), what, err);
}

// Finds sector s's ID on track (c, h) for a read or a write: 0 with the
// heads left just past it and its defect in *def, else the error.
uint8_t Controller::find_id(Drive& d, int c, int h, int s, DefectKind* def) {
  DiskImage& disk = *d.disk();
  // A position outside the disk has no ID: nothing reaches the file.
  if (!disk.contains(c, h)) return ER_IDNF;
  const TrackFormat& t = disk.track(c, h);
  const int k = t.formatted && t.id_cyl == c ? t.slot_of(s) : -1;
  if (k < 0) return ER_IDNF; // searched whole turns: the angle stays
  *def = disk.defect(c, h, s);
  if (*def == DefectKind::abort) return ER_ABRT;
  if (*def == DefectKind::no_id) return ER_IDNF;
  d.slot = (k + 1) % kSectorsPerTrack; // the heads are just past the sector
  if (t.ids[k].flag & kIdBad) return ER_BBK;
  return 0;
}

void Controller::do_read(Drive& d) {
  const int c = cylinder(), h = head(), s = sec_;
  d.cyl = c; // read, write and format seek to the cylinder register
  read_pending_ = true; // the host takes the buffer whatever the outcome
  DefectKind def = DefectKind::none;
  if (uint8_t e = find_id(d, c, h, s, &def)) return finish(e);
  DiskImage& disk = *d.disk();
  if (int e = disk.read_sector(c, h, s, buf_)) {
    host_failure(disk, "cannot read", e);
    return finish(ER_UNC);
  }
  switch (def) {
    case DefectKind::uncorrectable: return finish(ER_UNC);
    case DefectKind::correctable: return finish(0, ST_CORR);
    case DefectKind::no_dam: return finish(ER_AMNF);
    default: return finish(0);
  }
}

void Controller::do_write(Drive& d) {
  const int c = cylinder(), h = head(), s = sec_;
  d.cyl = c;
  if (d.write_faulted()) return finish(0, ST_WF);
  DefectKind def = DefectKind::none;
  if (uint8_t e = find_id(d, c, h, s, &def)) return finish(e);
  DiskImage& disk = *d.disk();
  if (def == DefectKind::write_fault) return finish(0, ST_WF);
  // Done is reported only once the sector is in the image file.
  if (int e = disk.write_sector(c, h, s, buf_)) {
    host_failure(disk, "cannot write", e);
    return finish(0, ST_WF);
  }
  finish(0);
}

void Controller::do_scanid(Drive& d) {
  // Scan ID does not seek: it reads the next ID passing on the cylinder
  // where the heads stand.
  const int c = d.cyl, h = head();
  DiskImage& disk = *d.disk();
  if (!disk.contains(c, h) || !disk.track(c, h).formatted) return finish(ER_IDNF);
  const TrackFormat& t = disk.track(c, h);
  const SectorId id = t.ids[d.slot];
  d.slot = (d.slot + 1) % kSectorsPerTrack;
  const DefectKind def = disk.defect(c, h, id.sec);
  if (def == DefectKind::abort) return finish(ER_ABRT);
  if (def == DefectKind::no_id) return finish(ER_IDNF);
  cl_ = uint8_t(t.id_cyl);
  ch_ = uint8_t(t.id_cyl >> 8);
  sdh_ = uint8_t((sdh_ & 0xF0) | h);
  sec_ = id.sec;
  finish((id.flag & kIdBad) ? ER_BBK : 0);
}

void Controller::do_format(Drive& d) {
  const int c = cylinder(), h = head();
  d.cyl = c;
  if (d.write_faulted()) return finish(0, ST_WF);
  DiskImage& disk = *d.disk();
  if (!disk.contains(c, h)) return finish(ER_IDNF);
  // The image keeps 17 data fields a track in sector order, so the IDs
  // must name each sector 0..16 once.
  if (sc_ != kSectorsPerTrack) return finish(ER_ABRT);
  TrackFormat t;
  t.formatted = true;
  t.id_cyl = uint16_t(c);
  for (int k = 0; k < kSectorsPerTrack; ++k) t.ids[k] = {buf_[2 * k], buf_[2 * k + 1]};
  if (!t.ids_valid()) return finish(ER_ABRT);
  bool wf = false;
  for (int s = 0; s < kSectorsPerTrack; ++s) {
    const DefectKind def = disk.defect(c, h, s);
    if (def == DefectKind::abort) return finish(ER_ABRT);
    wf |= def == DefectKind::write_fault;
  }
  if (wf) return finish(0, ST_WF);
  if (int e = disk.format_track(c, h, t)) {
    host_failure(disk, "cannot write", e);
    return finish(0, ST_WF);
  }
  d.slot = 0; // a format ends at the index
  finish(0);
}

} // namespace rz
