// The port bus of the emulated machine, with the controller chip on it:
// the chip's eight registers at a base address; every other port floats
// (reads 0xFF, writes lost), as on a bus where nothing answers there.
// The chip sits inside the bus (no pointer to follow): its task file,
// status and busy count in the bus's latch, its sector buffer behind the
// bus window, and a sector straight from the image handed over by the
// string read of the data register, so that a sector's read calls the
// chip only for the command and the transfer.
#pragma once

#include <cstdint>
#include <string>

#include "emu/controller.h"
#include "platform/portbus.h"

namespace rz {

// The machine's bus: the chip at base, nothing at any other port.
class EmuBus final : public PortBus {
 public:
  // The drives stay owned by the caller.
  EmuBus(Drive* unit0, Drive* unit1, uint16_t base) : chip_(unit0, unit1, win_, latch_), base_(base) {
    win_port_ = base; // the data register streams through the bus window
    latch_.base = base; // and the task file and status sit in the latch
    latch_.held = Controller::kStBusy;
  }

  // The port of the chip's offset 0.
  uint16_t base() const { return base_; }
  // The chip, for its drive time, cartridge changes and tests.
  Controller& chip() { return chip_; }
  std::string take_host_fault() override { return chip_.take_host_fault(); }

 protected:
  uint8_t port_in(uint16_t port) override {
    const uint16_t off = uint16_t(port - base_);
    return off < 8 ? chip_.read(off) : 0xFF;
  }
  void port_out(uint16_t port, uint8_t value) override {
    const uint16_t off = uint16_t(port - base_);
    if (off < 8) chip_.write(off, value);
  }
  size_t port_ins(uint16_t port, uint8_t* buf, size_t n) override {
    if (port == base_ && !latch_.hold)
      if (size_t k = chip_.read_string(buf, n)) return k;
    *buf = in(port);
    return 1;
  }
  void window_filled() override { chip_.transfer_filled(); }

 private:
  Controller chip_;
  uint16_t base_;
};

} // namespace rz
