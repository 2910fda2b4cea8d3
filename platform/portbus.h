// The port bus: the only way the program reaches the controller.
#pragma once

#include <cstdint>

namespace rz {

class PortBus {
 public:
  virtual ~PortBus() = default;
  virtual uint8_t in(uint16_t port) = 0;
  virtual void out(uint16_t port, uint8_t value) = 0;
};

} // namespace rz
