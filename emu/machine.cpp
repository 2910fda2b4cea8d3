// The emulated machine: the images in their drives, the controller chip
// and the port bus that maps it at the base address.
#include "emu/machine.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <utility>

#include "emu/ack_log.h"
#include "emu/controller.h"
#include "emu/disk_image.h"
#include "emu/emu_bus.h"
#include "emu/keep_file.h"
#include "platform/keep_store.h"

namespace rz {
namespace {

// What is kept for each drive's disk lies in the track file of the
// cartridge now in the drive; an IMAGE.keep beside the image, where
// earlier versions kept it, is still found and put back.
class ImageKeeper final : public KeepStore {
 public:
  // Holds the drives, not their images, so each call acts on the cartridge that is in the drive at
  // that moment. Both drives must outlive the keeper.
  ImageKeeper(FileIo& io, Drive& d0, Drive& d1) : io_(io), drives_{&d0, &d1} {}
  std::string put(uint8_t unit, const std::vector<uint8_t>& bytes) override {
    DiskImage* img = disk(unit);
    if (!img) return "no disk in the drive";
    return img->keep(bytes);
  }
  int get(uint8_t unit, std::vector<uint8_t>* bytes, std::string* why) override {
    DiskImage* img = disk(unit);
    if (!img) return 0;
    // The track file goes first, and its errors count as an answer too: IMAGE.keep is read only
    // when the track file holds no copy, so an older file never stands in for one that could not
    // be read.
    if (int got = img->kept(bytes, why); got != 0) return got;
    return keep_get(io_, img->path(), bytes, why);
  }
  std::string sync(uint8_t unit) override {
    DiskImage* img = disk(unit);
    if (img)
      if (int err = img->sync()) return io_error(img->path(), "cannot flush", err);
    return {};
  }
  std::string drop(uint8_t unit) override {
    // What the kept copy protected must last before the copy goes.
    if (std::string e = sync(unit); !e.empty()) return e;
    return drop_synced(unit, true);
  }
  std::string sync_tracks(uint8_t unit, const std::vector<Track>& tracks) override {
    DiskImage* img = disk(unit);
    if (!img) return {};
    const int heads = img->geometry().heads;
    int err = 0;
    // Each run of tracks that follow on the image in one call.
    int64_t first = -1, count = 0;
    // Runs one step past the end so that the last run is flushed too. With 4 heads, the tracks
    // 2/3, 3/0, 3/1 and 5/0 are numbers 11, 12, 13 and 20: one call covers 11 to 13, a second
    // covers 20. A track outside the image ends the run and is skipped. Unsorted tracks are still
    // flushed, only in more calls.
    for (size_t i = 0; i <= tracks.size() && !err; ++i) {
      const bool on = i < tracks.size() && img->contains(tracks[i].cyl, tracks[i].head);
      const int64_t t = on ? int64_t(tracks[i].cyl) * heads + tracks[i].head : -1;
      if (on && first >= 0 && t == first + count) {
        ++count;
        continue;
      }
      if (count > 0) err = img->sync_blocks(first * kSectorsPerTrack, count * kSectorsPerTrack);
      first = t;
      count = on ? 1 : 0;
    }
    if (!err) err = img->sync_track_file(); // the tracks' formats
    return err ? io_error(img->path(), "cannot flush", err) : "";
  }
  // Does not flush the image itself: the caller must have done so, as drop() does through sync().
  // `flush` reaches only the clearing in the track file.
  std::string drop_synced(uint8_t unit, bool flush) override {
    DiskImage* img = disk(unit);
    if (!img) return {};
    if (std::string e = img->unkeep(flush); !e.empty()) return e;
    return keep_drop(io_, img->path());
  }
  std::string aside(uint8_t unit, std::string* where) override {
    DiskImage* img = disk(unit);
    if (!img) return {};
    std::vector<uint8_t> bytes;
    std::string why;
    if (get(unit, &bytes, &why) != 1) return why;
    *where = keep_path(img->path()) + "-set-aside";
    // The copy is written under its new name before either original is removed, so a failed write
    // leaves what was kept in its place.
    if (std::string e = keep_save_aside(io_, *where, bytes); !e.empty()) return e;
    if (std::string e = img->unkeep(); !e.empty()) return e;
    return keep_drop(io_, img->path());
  }

 private:
  // A unit above 1 is treated like an empty drive. Null is an ordinary answer here, and the
  // callers test for it.
  DiskImage* disk(uint8_t unit) const { return unit < 2 ? drives_[unit]->disk() : nullptr; }
  FileIo& io_;
  Drive* drives_[2];
};

// Owns the drives, the bus with its chip, and the keeper. The bus and the keeper hold the
// addresses of d0_ and d1_, so the drives are declared before them, and the object must stay where
// it was built.
class EmuMachine final : public Machine {
 public:
  EmuMachine(Drive d0, Drive d1, const MachineOptions& opt, std::unique_ptr<AckLog> log, std::string note, FileIo& io)
      : log_(std::move(log)), d0_(std::move(d0)), d1_(std::move(d1)), bus_(&d0_, &d1_, opt.base),
        note_(std::move(note)), disk_time_(opt.disk_time), keeper_(io, d0_, d1_) {
    bus_.chip().set_real_timing(opt.real_timing);
  }

  PortBus& bus() override { return bus_; }
  void change_cartridge(uint8_t unit) override {
    if (unit == 0) d0_.change();
    if (unit == 1) d1_.change();
    // The chip keeps status bits of its own, so it is told after the swap; otherwise it would go
    // on showing the old cartridge's.
    bus_.chip().drive_changed();
  }
  std::string closing_note() override {
    std::string note = note_;
    auto add = [&](const std::string& line) { note += (note.empty() ? "rivuzaz: " : "\nrivuzaz: ") + line; };
    // The defect counts of this session, so that the next one goes on from them.
    std::string counts;
    // Goes through the whole list of each drive, since a cartridge that was swapped out may have
    // counts to save as well. Null entries are empty drives.
    for (Drive* d : {&d0_, &d1_})
      for (const auto& img : d->cartridges())
        if (img && counts.empty()) counts = img->save_counts();
    const std::string& host = bus_.chip().host_error();
    if (!host.empty()) add(host);
    // host_failed() learns of a failed save only from this flag, so closing_note() has to run
    // before it is asked.
    if (!counts.empty()) closing_failed_ = true;
    // A save that failed with the same text as the chip's host error is reported once.
    if (!counts.empty() && counts != host) add(counts);
    if (disk_time_) add("emulated drive time " + clock_time(bus_.chip().drive_time_ns()));
    return note;
  }
  bool host_failed() override { return !bus_.chip().host_error().empty() || closing_failed_; }
  Controller* controller() override { return &bus_.chip(); }
  bool disk_in(uint8_t unit, std::string* name, int* cylinders, int* heads) override {
    const DiskImage* img = unit == 0 ? d0_.disk() : unit == 1 ? d1_.disk() : nullptr;
    if (!img) return false;
    *name = img->path();
    *cylinders = img->geometry().cylinders;
    *heads = img->geometry().heads;
    return true;
  }
  KeepStore* keep_store() override { return &keeper_; }

 private:
  std::unique_ptr<AckLog> log_; // outlives the images that write to it
  Drive d0_, d1_;
  EmuBus bus_;
  std::string note_;
  bool disk_time_;
  bool closing_failed_ = false;
  ImageKeeper keeper_;
};

// Opens every cartridge of the lists, refusing an image named twice.
class Opener {
 public:
  Opener(FileIo& io, AckLog* log) : io_(io), log_(log) {}

  // *out is assigned only after every name has opened, so a failure leaves the caller's drive as
  // it was. The name "-" adds an empty drive to the list and may be repeated.
  bool drive(const std::vector<std::string>& names, Drive* out, std::string* error) {
    std::vector<std::unique_ptr<DiskImage>> carts;
    for (const std::string& name : names) {
      if (name == "-") {
        carts.push_back(nullptr);
        continue;
      }
      struct stat st{};
      if (::stat(name.c_str(), &st) == 0) {
        // Device and inode identify the file, so a.img and ./a.img, or two hard links, count as
        // one image. When stat fails, nothing is recorded and the open below decides.
        auto [it, fresh] = seen_.try_emplace({st.st_dev, st.st_ino}, name);
        if (!fresh) {
          *error = name + ": the same image as " + it->second + " (one image cannot be in two places)";
          return false;
        }
      }
      auto img = DiskImage::open(name, DiskImage::Access::read_write, io_, error);
      if (!img) return false;
      img->set_ack_log(log_);
      carts.push_back(std::move(img));
    }
    *out = Drive(std::move(carts));
    return true;
  }

 private:
  FileIo& io_;
  AckLog* log_;
  // Shared by the calls for both drives, which is how an image named once for each drive is
  // caught.
  std::map<std::pair<dev_t, ino_t>, std::string> seen_;
};

} // namespace

std::string clock_time(int64_t ns) {
  // Adding half a second before the division rounds: 3725600000000 ns becomes 3726 s, printed as
  // 1:02:06. Hours are not wrapped into days.
  const int64_t s = (ns + 500'000'000) / 1'000'000'000; // to the nearest second
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return text;
}

// Builds from the log up: the log must exist before the images, which get a plain pointer to it,
// and the images before the machine. On failure the result is null, *error has the reason, and
// whatever was opened so far is released on return.
std::unique_ptr<Machine> Machine::open(const MachineOptions& opt, std::string* error) {
  FileIo& io = opt.io ? *opt.io : posix_io();
  std::string e;
  auto fail = [&](const std::string& why) {
    *error = "rivuzaz: " + why;
    return nullptr;
  };
  std::unique_ptr<AckLog> log;
  if (!opt.ack_log.empty() && !(log = AckLog::open(opt.ack_log, &e))) return fail(e);

  std::vector<std::string> list0 = opt.disk0;
  std::string note;
  if (list0.empty()) {
    list0 = {kDefaultImage};
    struct stat st{};
    // Only the default image is made here, and only when it is missing. Any other stat failure is
    // left for the open below to report.
    if (::stat(kDefaultImage, &st) < 0 && errno == ENOENT) {
      if (!DiskImage::create(kDefaultImage, {kDefaultCylinders, kDefaultHeads}, false, io, &e)) return fail(e);
      note = std::string("rivuzaz: made ") + kDefaultImage + ", an unformatted disk of " +
             std::to_string(kDefaultCylinders) + " cylinders and " + std::to_string(kDefaultHeads) + " heads";
    }
  }
  Opener opener(io, log.get());
  Drive d0, d1;
  if (!opener.drive(list0, &d0, &e) || !opener.drive(opt.disk1, &d1, &e)) return fail(e);
  // Moving the log and the drives keeps the images' pointers valid, because the AckLog and each
  // DiskImage stay at their place on the heap and only their owners change.
  return std::make_unique<EmuMachine>(std::move(d0), std::move(d1), opt, std::move(log), std::move(note), io);
}

} // namespace rz
