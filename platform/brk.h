// The break seam: Ctrl-Break (SIGINT) and the system's checking state.
#pragma once

#include <cstdint>

namespace rz {

// The break signal as the program sees it; SigintBreak on the host, fakes in tests.
class BreakCtl {
 public:
  virtual ~BreakCtl() = default;
  // Install the program's handler (the command loop's onbreak). Before the
  // first call a break is not intercepted: the default action ends the
  // program.
  virtual void arm() = 0;
  // True once for each break recorded while armed and not yet taken.
  virtual bool take() = 0;
  // The Ctrl-Break checking state (0 off, 1 on).
  virtual uint8_t getstate() = 0;
  // Sets it; set-up turns it on and EXIT puts back what it found.
  virtual void setstate(uint8_t state) = 0;
};

} // namespace rz
