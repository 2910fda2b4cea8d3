// The port bus of the emulated machine: the controller's eight registers
// at a base address; every other port floats (reads 0xFF, writes lost),
// as on a bus where nothing answers there.
#pragma once

#include <cstdint>

#include "platform/controller.h"
#include "platform/portbus.h"

namespace rz {

class EmuBus final : public PortBus {
 public:
  EmuBus(Controller& chip, uint16_t base) : chip_(chip), base_(base) {}

  uint8_t in(uint16_t port) override {
    const uint16_t off = uint16_t(port - base_);
    return off < 8 ? chip_.read(off) : 0xFF;
  }
  void out(uint16_t port, uint8_t value) override {
    const uint16_t off = uint16_t(port - base_);
    if (off < 8) chip_.write(off, value);
  }
  uint16_t base() const { return base_; }

 private:
  Controller& chip_;
  uint16_t base_;
};

} // namespace rz
