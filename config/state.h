// The drive model's part of the program state: the drive types of the
// configuration file with their logical units, the units' drives and the
// geometry constants of the current one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/state.h"

namespace rz {

// One logical unit: one MS-DOS volume.
struct ludef {
  int16_t scyl = 0;      // cylinder of the unit's first track
  uint8_t shead = 0;     // head of the unit's first track
  uint16_t nblks = 0;    // blocks in the unit, at most 65535
  uint16_t ntrks = 0;    // size in tracks
  int16_t dirblks = 0;   // root directory blocks
  uint8_t mtype = 0;     // media type 0..3 (descriptor 0xF8 | mtype)
  int16_t clsize = 0;    // blocks per allocation unit
  int16_t fatblks = 0;   // blocks in one FAT copy
  ludef* next = nullptr; // the unit numbered one lower
};

// One drive type from the configuration file.
struct drvdef {
  char dname[16] = {};     // at most 15 characters and a NUL
  int16_t maxcyl = 0;      // highest cylinder number
  int16_t wpccyl = 0;      // write precompensation cylinder
  int16_t lzcyl = 0;       // landing zone cylinder
  int16_t maxhead = 0;     // highest head number, 1..15
  int16_t steprate = 0;    // step rate code, 0..15
  int16_t alttrks = 0;     // tracks of the alternate area
  int16_t maxlun = 0;      // highest logical unit number, 0..7
  ludef* lulist = nullptr; // unit maxlun; its next leads down to unit 0
  drvdef* next = nullptr;  // next definition in cnflist
};

// A sector's place on the drive: cylinder, head and sector, from 0. The
// controller operations and everything above take it as an argument.
struct chs {
  int16_t cyl = 0;
  uint8_t head = 0;
  uint8_t sec = 0;
};

// The drive model's program-wide variables with their initial values.
struct ModelVars {
  // Record storage; the chains below point into it.
  std::vector<std::unique_ptr<drvdef>> drvpool;
  std::vector<std::unique_ptr<ludef>> lupool;

  // Units.
  int16_t maxunit = 0;
  uint8_t curunit = 0;
  drvdef* unitdrv[4] = {};
  drvdef* curdrv = nullptr;
  drvdef* cnflist = nullptr;

  // Geometry constants.
  uint8_t maxsec = 16;
  uint16_t secsize = 512;
  int16_t skew = 7;
};

// The program state up to the drive model: what config/ works on.
struct ModelState : BaseState, ModelVars {
  // Back to the initial value of every variable of this part and those
  // below.
  void reset() {
    BaseState::reset();
    static_cast<ModelVars&>(*this) = ModelVars{};
  }
};

} // namespace rz
