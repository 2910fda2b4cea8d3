// One drive on the emulated controller: the cartridges it can take (a
// fixed disk is a list of one), the one now in it, where its heads stand
// and which ID passes under them next.
#pragma once

#include <memory>
#include <vector>

#include "emu/disk_image.h"

namespace rz {

// A drive as the chip sees it; the machine owns it, the chip points to it.
class Drive {
 public:
  Drive() = default; // no disk: never ready
  // A null entry is an empty drive; the first entry is in the drive.
  explicit Drive(std::vector<std::unique_ptr<DiskImage>> cartridges)
      : carts_(std::move(cartridges)), disk_(carts_.empty() ? nullptr : carts_[0].get()) {}

  // The cartridge in the drive, or null (asked at every status read).
  DiskImage* disk() const { return disk_; }
  // Ready shows: a cartridge in, without the not-ready fault.
  bool ready() const { return disk() && disk()->fault() != DriveFault::not_ready; }
  // Every write and format ends in write fault.
  bool write_faulted() const { return fault() == DriveFault::write_fault; }
  // The fault of the cartridge in the drive; none when empty.
  DriveFault fault() const { return disk() ? disk()->fault() : DriveFault::none; }
  // Every cartridge, in the order change() inserts them.
  const std::vector<std::unique_ptr<DiskImage>>& cartridges() const { return carts_; }

  // The operator's hands: eject the cartridge, insert the next of the
  // list (after the last, the first again). The controller keeps the
  // drive's status bits: whoever changes the cartridge tells it
  // (Controller::drive_changed), as the machine does.
  void change() {
    if (carts_.empty()) return;
    cur_ = (cur_ + 1) % carts_.size();
    disk_ = carts_[cur_].get();
  }

  int cyl = 0;  // the cylinder where the heads stand
  int slot = 0; // the ID slot (0..16 from the index) that passes next
  bool lost = false; // a restore did not find track 0: every command fails until one does

 private:
  std::vector<std::unique_ptr<DiskImage>> carts_;
  size_t cur_ = 0;
  DiskImage* disk_ = nullptr; // carts_[cur_]
};

} // namespace rz
