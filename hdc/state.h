// The controller protocol's part of the program state: the port addresses,
// the register values sent with the commands, which units are restored,
// the interleave table of the next format and the failures of the host
// under the drives.
#pragma once

#include <cstdint>
#include <string>

#include "config/state.h"
#include "formats/interleave.h"

namespace rz {

constexpr int kIlvMax = 32; // room for tracks longer than 17 sectors

// The controller protocol's program-wide variables with their initial
// values.
struct HdcVars {
  // Controller ports.
  uint16_t hpbase = 0x300;
  uint16_t hpdat = 0, hperr = 0, hpsc = 0, hpsec = 0;
  uint16_t hpcl = 0, hpch = 0, hpsdh = 0, hpcsr = 0;

  // Whether each unit's drive has been restored (unitrestore).
  uint8_t restored[4] = {};

  // The interleave table of the next format.
  ilvent ilvtab[kIlvMax] = {};

  // Controller register values.
  uint16_t eccmode = 1;
  uint8_t sdhbits = 0;
  uint8_t wpcreg = 0;
  uint8_t stepreg = 0;
  uint8_t gapreg = 0;
  // Failures of the host under the drives (an image file that cannot be
  // read or written), which are not the disk's: see hdhost.
  uint8_t hostfail = 0; // one happened during the session
  uint8_t hosthold = 0; // a change of the disk is under way that must finish first
  uint8_t hostheld = 0; // one happened under the hold: the command ends after it
  std::string hostwhy;  // the held one's cause, until a report prints it
};

// The program state up to the controller protocol: what hdc/ works on.
struct HdcState : ModelState, HdcVars {
  // Back to the initial value of every variable of this part and those
  // below.
  void reset() {
    ModelState::reset();
    static_cast<HdcVars&>(*this) = HdcVars{};
  }
};

// The eight port addresses of the controller at base.
inline void setports(HdcState& st, uint16_t base) {
  st.hpbase = base;
  st.hpdat = base;
  st.hperr = uint16_t(base + 1); // also the write precompensation register
  st.hpsc = uint16_t(base + 2);
  st.hpsec = uint16_t(base + 3);
  st.hpcl = uint16_t(base + 4);
  st.hpch = uint16_t(base + 5);
  st.hpsdh = uint16_t(base + 6);
  st.hpcsr = uint16_t(base + 7);
}

} // namespace rz
