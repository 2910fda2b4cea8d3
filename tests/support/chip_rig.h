// A controller chip on its bus over temporary images, driven register by
// register the way the program drives it, for tests of the emulator.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emu/controller.h"
#include "emu/emu_bus.h"
#include "formats/track_record.h"
#include "platform/file_io.h"

namespace rz::test {

// The IDs of a track laid down with interleave factor f (1..17).
std::array<SectorId, kSectorsPerTrack> interleaved(int f);

struct ReadResult {
  uint8_t status = 0, error = 0;
  std::vector<uint8_t> data;
};

// What the program never changes in the chip and a test may: how many
// register reads a command stays busy (kDefaultBusyReads otherwise).
struct ChipAccess {
  static void set_busy_reads(Controller& c, int n) { c.busy_reads_ = n; }
};

class ChipRig {
 public:
  static constexpr uint16_t kBase = 0x300;
  // Unit 0 holds the cartridges (a "-" is an empty drive); unit 1 is
  // empty unless unit1 names images.
  explicit ChipRig(std::vector<std::string> unit0, std::vector<std::string> unit1 = {}, FileIo* io = nullptr);

  PortBus& bus() { return *bus_; }
  uint8_t in(int off) { return bus_->in(uint16_t(kBase + off)); }
  void out(int off, uint8_t v) { bus_->out(uint16_t(kBase + off), v); }
  // Size/drive/head, sector and cylinder registers, as hdload loads them.
  void load(int cyl, int head, int sec, int unit = 0);
  // Reads status until busy falls (at most 1000 reads) and gives it.
  uint8_t wait();
  uint8_t error() { return in(1); }
  void set_busy_reads(int n) { ChipAccess::set_busy_reads(*chip, n); }

  uint8_t restore();
  uint8_t seek(int cyl);
  uint8_t format(int cyl, int head, const std::array<SectorId, kSectorsPerTrack>& ids, int count = 17);
  uint8_t write(int cyl, int head, int sec, const std::vector<uint8_t>& data);
  ReadResult read(int cyl, int head, int sec);
  // One scan ID command on the selected head; status, and the ID's sector.
  uint8_t scan(int head, int* sec);
  // The program's sector distance: scan IDs until a passes, then count
  // the IDs up to b; 0 when either takes more than 16 IDs or an ID ends
  // with an error other than bad block.
  int ilvdist(int head, int a, int b);

  std::vector<std::unique_ptr<Drive>> drives;
  Controller* chip = nullptr; // on the bus

  // Closes the images (the rig is then unusable).
  void close() {
    bus_.reset();
    chip = nullptr;
    drives.clear();
  }

 private:
  std::unique_ptr<EmuBus> bus_;
};

} // namespace rz::test
