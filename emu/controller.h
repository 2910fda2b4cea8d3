// The emulated disk controller chip: eight byte-wide registers at offsets
// 0 to 7, in the manner of the WD1010 family, with a sector buffer. The
// chip knows only offsets; the port bus maps a base address onto it.
//
//   offset | read                  | write
//   -------+-----------------------+-----------------------------
//   0      | data                  | data
//   1      | error                 | write precompensation
//   2      | sector count          | sector count
//   3      | sector number         | sector number (gap length before format)
//   4      | cylinder low          | cylinder low
//   5      | cylinder high         | cylinder high
//   6      | size/drive/head       | size/drive/head (bit 4 unit, bits 0-3 head)
//   7      | status                | command
//
// Busy falls after a delay counted in register reads, never in time, so
// every run is repeatable: by default a few reads, or with real timing as
// many as the drive-time model gives the command at kReadNs a read.
//
// The drive-time model: a seek steps at its rate code (0: 35 us, 1 to 15:
// 0.5 ms each) for every cylinder it crosses, and a read, write or format
// does the same with the code of the last restore or seek first; a read
// or write waits for its sector's slot to come round and passes it (3600
// rpm, 17 slots a turn), a scan ID passes one slot, a format waits for the
// index and takes a whole turn. The angle itself moves only by the slots
// the commands pass, as it always has, so the model only counts time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "emu/drive.h"
#include "platform/portbus.h"

namespace rz {

namespace test {
struct ChipAccess; // tests/support/chip_rig.h: what only a test may change
}

// The chip behind offsets 0 to 7; a fault shows only in its status and error registers.
class Controller {
 public:
  // The registers' offsets, as in the table above.
  enum : uint8_t { kDat = 0, kErr = 1, kSc = 2, kSec = 3, kCl = 4, kCh = 5, kSdh = 6, kCsr = 7 };
  // The status register's bits.
  enum : uint8_t {
    kStBusy = 0x80,  // busy: a command is executing
    kStReady = 0x40, // the selected drive is ready
    kStWf = 0x20,    // write fault
    kStSc = 0x10,    // seek complete
    kStDrq = 0x08,   // data request: the buffer waits for or holds data
    kStCorr = 0x04,  // a data error was corrected
    kStErr = 0x01,   // the error register holds the cause
  };
  // The error register's bits, valid when status has kStErr.
  enum : uint8_t {
    kErBadBlock = 0x80, // bad block: the ID carries the bad-block flag
    kErUncorr = 0x40,   // uncorrectable data
    kErIdCrc = 0x20,    // ID CRC error
    kErIdNf = 0x10,     // ID not found (also: the slot's ID is missing)
    kErAbort = 0x04,    // aborted command
    kErTrack0 = 0x02,   // track 0 not found
    kErDamNf = 0x01,    // data address mark not found
  };
  // The commands written to offset 7; a command written while busy is ignored.
  enum : uint8_t {
    kCmdNone = 0x00,
    kCmdRestore = 0x10, // low 4 bits: step rate
    kCmdRead = 0x20,
    kCmdWrite = 0x30,
    kCmdScanId = 0x40,
    kCmdFormat = 0x50,
    kCmdSeek = 0x70, // low 4 bits: step rate
  };
  static constexpr int kDefaultBusyReads = 2; // reads a command stays busy without real timing
  // The emulated cost of one register read while busy, with real timing.
  // The program's waits give up after 262,144 reads: 13.1 s at 50 us, so
  // the slowest sound seek (1023 cylinders at 7.5 ms a step, 7.7 s) has a
  // margin of 70%, while a read that waits a whole turn (16.7 ms) costs
  // only 334 reads.
  static constexpr int64_t kReadNs = 50'000;
  static constexpr int64_t kTurnNs = 16'666'667; // 3600 rpm
  // One sector slot's time: a seventeenth of a turn.
  static constexpr int64_t kSlotNs = kTurnNs / kSectorsPerTrack;
  // The time of one step at a rate code.
  static constexpr int64_t step_ns(int rate) { return rate == 0 ? 35'000 : rate * 500'000; }

  // The two drives (unit 0 and 1) stay owned by the caller; a null one
  // is a drive that is never ready. The sector buffer's transfer lives in
  // `win`, the window of the bus the chip sits on, which moves the data
  // register's bytes itself while a transfer is open. The task file's
  // registers and the status live in `latch`, the bus's latch over the
  // chip's offsets, which answers their plain accesses itself while the
  // chip lets it.
  Controller(Drive* unit0, Drive* unit1, PortBus::Window& win, PortBus::Latch& latch)
      : drives_{unit0, unit1}, w_(win), l_(latch) {
    l_.watch[kSdh] = 0x10; // the unit bit: another drive's status
    select();
  }
  Controller(const Controller&) = delete; // the transfer points into itself
  Controller& operator=(const Controller&) = delete;

  // Every access the bus window and latch do not take: the data
  // register only when no transfer is open.
  inline uint8_t read(unsigned off);
  // A byte to a register; offset 7 starts a command.
  inline void write(unsigned off, uint8_t v);
  // The last byte of a write transfer has arrived through the bus window.
  void transfer_filled() {
    execute();
    relatch();
  }
  // Up to n bytes of a read's sector straight from the image into buf,
  // as n reads of the data register would give them; 0 when the sector
  // is not coming that way.
  size_t read_string(uint8_t* buf, size_t n);
  // A drive's cartridge was changed.
  void drive_changed() { select(); }

  // Busy for the model's time of each command instead.
  void set_real_timing(bool on) { real_timing_ = on; }
  // The model's time of every command so far, in nanoseconds.
  int64_t drive_time_ns() const { return drive_ns_; }
  // The first failure of an image file, as one line, or empty.
  const std::string& host_error() const { return host_error_; }
  // The failure of an image file during the last command, taken once
  // (the bus hands it to the program); the status shows the error the
  // drive would.
  std::string take_host_fault() {
    if (host_fault_.empty()) return {}; // the usual case: every failed sector asks
    return std::exchange(host_fault_, {});
  }

 private:
  uint8_t status() {
    const bool drq = w_.rd < w_.rd_end || w_.wr < w_.wr_end || view_left_ > 0;
    return uint8_t(flags_ | drive_bits_ | (drq ? kStDrq : 0));
  }
  // The register at an offset, in the bus's latch.
  uint8_t& reg(unsigned off) { return l_.val[off]; }
  uint8_t reg(unsigned off) const { return l_.val[off]; }
  // Tells the latch the status and what it may answer, after anything
  // that changes them. While busy the latch's hold gives every read as
  // busy and counts the delay down; a hung chip's reads are its own. Once
  // busy falls the status shows what the command left, and its transfer,
  // open already; while the read window is open the status read is the
  // chip's (the window empties without the chip, and DRQ falls with it).
  // The error register reads what the last command left; precompensation
  // and commands are written to the chip, and so is size/drive/head when
  // the unit changes or the last command's write fault waits to be
  // dropped.
  void relatch() {
    l_.writes = flags_ & kStWf ? 0x3C : 0x7C;
    l_.val[kCsr] = status();
    const uint8_t reads = hung_ ? 0 : w_.rd < w_.rd_end ? 0x7E : 0xFE;
    if (l_.hold) l_.after = reads, l_.reads = 0;
    else l_.reads = reads;
  }
  bool busy() const { return hung_ || l_.hold > 0; }
  // Takes the selected drive's own status bits, which every status read
  // shows, afresh: when the other drive is selected, and when the machine
  // tells of a changed cartridge.
  void select();
  void command(uint8_t cmd) {
    start(cmd);
    relatch();
  }
  void start(uint8_t cmd);
  void execute(); // runs the command whose data has arrived
  // Ends the command after `ns` of drive time.
  void finish(uint8_t err, uint8_t extra = 0, int64_t ns = 0);
  int64_t seek_to(Drive& d, int c, int rate); // moves the heads; the time it takes
  int64_t to_slot(const Drive& d, int k) const {
    const int n = k - d.slot; // both 0..16
    return (n < 0 ? n + kSectorsPerTrack : n) * kSlotNs;
  }
  uint8_t find_id(Drive& d, int c, int h, int s, DefectKind* def);
  bool intermittent_fails(DiskImage& disk, int c, int h, int s);
  void do_read(Drive& d);
  void do_write(Drive& d);
  void do_scanid(Drive& d);
  void do_format(Drive& d);
  void host_failure(DiskImage& disk, const char* what, int err) { host_failure(io_error(disk.path(), what, err)); }
  void host_failure(std::string line);
  void open_read() { w_.rd = buf_, w_.rd_end = buf_ + kSectorSize; }
  // A read's sector goes to the host once busy falls (the latch holds
  // every read until then).
  void open_pending() {
    if (!read_pending_) return;
    read_pending_ = false;
    if (view_) view_left_ = kSectorSize;
    else open_read();
  }
  // The rest of the view into buf_, the read window on it: the host
  // takes the sector a byte at a time.
  void view_to_buffer();
  // The copy of n bytes of the view at pos faulted: they come by the file
  // calls, or the read ends uncorrectable.
  void view_failed(uint8_t* buf, int pos, size_t n);
  void open_write() { w_.wr = buf_, w_.wr_end = buf_ + kSectorSize; }
  void close_transfer() {
    w_ = PortBus::Window{};
    view_ = nullptr, view_left_ = 0;
  }
  Drive& selected() {
    Drive* d = drives_[(reg(kSdh) >> 4) & 1];
    return d ? *d : none_;
  }
  int cylinder() const { return reg(kCl) | reg(kCh) << 8; }
  int head() const { return reg(kSdh) & 0x0F; }

  Drive* drives_[2];
  Drive none_; // stands in for a missing drive
  // The open transfer into or out of buf_.
  PortBus::Window& w_;
  PortBus::Latch& l_; // the registers 1 to 6 and the status
  uint8_t buf_[kSectorSize] = {};
  bool read_pending_ = false;    // the command is a read: its buffer opens at its end
  // A read's sector goes to the host straight from the image's mapping,
  // not through buf_, when its copy needs no other look and the sector
  // has no defect: view_ is its bytes there, view_left_ the bytes the
  // host has still to take once busy falls. The copy happens as the host
  // reads, under the image's guard; nothing writes the sector before (a
  // new command ends the transfer, and the image is locked to this
  // process).
  const uint8_t* view_ = nullptr;
  int view_left_ = 0;
  DiskImage* view_disk_ = nullptr;
  int view_c_ = 0, view_h_ = 0, view_s_ = 0;

  uint8_t wpc_ = 0;
  uint8_t cmd_ = 0;
  uint8_t flags_ = 0; // WF, CORR and ERR of the last command
  uint8_t drive_bits_ = 0; // RDY, SC and WF of the selected drive
  bool hangs_ = false;     // the selected drive hangs after each command
  uint8_t rate_ = 0;  // step rate code of the last restore or seek
  bool hung_ = false; // busy never falls again
  int busy_reads_ = kDefaultBusyReads; // register reads a command stays busy
  friend struct test::ChipAccess;
  bool real_timing_ = false;
  int64_t drive_ns_ = 0;
  int64_t seek_ns_ = 0; // the implied seek of the command running
  std::string host_error_;
  std::string host_fault_; // of the command running or last run
};

// The register accesses the latch leaves to the chip.
inline uint8_t Controller::read(unsigned off) {
  // While busy, every register reads as status (the latch counts down the
  // modelled delay).
  if (busy()) return kStBusy;
  if (off == kCsr) {
    relatch();
    return reg(kCsr);
  }
  if (off != kDat) return reg(off);
  if (view_left_ > 0) {
    view_to_buffer();
    return *w_.rd++;
  }
  return 0; // data: no transfer open
}

// A sector's bytes straight from the image, inline: the bus hands every
// sector the program reads over here.
inline size_t Controller::read_string(uint8_t* buf, size_t n) {
  if (view_left_ == 0) return 0;
  const size_t k = std::min(n, size_t(view_left_));
  const int pos = kSectorSize - view_left_;
  if (!view_disk_->read_view(view_ + pos, buf, k)) [[unlikely]]
    view_failed(buf, pos, k);
  view_left_ -= int(k);
  if (view_left_ > 0) return k;
  view_ = nullptr;
  // DRQ falls with the last byte (the latch has no read window to wait
  // for); a failed copy may have brought an error.
  if (flags_ & kStErr) [[unlikely]]
    relatch();
  else
    l_.val[kCsr] &= uint8_t(~kStDrq);
  return k;
}

// Registers 1 to 6 hold what was written; a command at 7.
inline void Controller::write(unsigned off, uint8_t v) {
  if (off == kCsr) return command(v);
  if (off == kSdh) {
    // The other unit's bit selects the other drive.
    const bool other = (reg(kSdh) ^ v) & 0x10;
    reg(kSdh) = v;
    // Selecting a drive drops the write fault of the last command (a
    // drive's own fault stays), so one faulty sector does not refuse
    // every later task-file load.
    flags_ &= uint8_t(~kStWf);
    if (other) select();
    relatch();
    return;
  }
  if (off == kErr) wpc_ = v; // write precompensation
  else if (off != kDat) reg(off) = v; // data: no transfer open, the byte is lost
}

} // namespace rz
