// How a long command (FORMAT, RDCHK, WRTCHK) shows where it is: a counter
// rewritten in place on one line ("\rCyl:  40"), or, with --progress=lines
// when standard output is no terminal, a whole line now and then that a
// log keeps readable:
//
//   FORMAT unit 0: cylinder 100 of 614
//   WRTCHK unit 1 pass 2 read: cylinder 200 of 305
#pragma once

#include <cstdint>

#include "commands/state.h"
#include "config/model.h"

namespace rz {

// A line at the first cylinder of a unit, at every cylinder that is a
// multiple of this and at the unit's last: about ten lines for the
// largest disk, one or two for a small unit.
constexpr int kLineCyls = 100;

// One walk's part in the progress shown.
struct Progress {
  const char* cmd;    // the command's name
  int16_t lun;        // the logical unit; -1, the alternate area, is not shown
  int pass = 0;       // WRTCHK's pattern, 1 to 4; 0 for the other commands
  bool write = false; // WRTCHK: the pass's writing walk, else its reading one
};

// At the first track of the walk over r (from gldlims) and at each new
// cylinder cyl.
void cylmsg(State& st, const Progress& p, const trkrange& r, int16_t cyl);
// At the start of a WRTCHK pass.
void passmsg(State& st, const Progress& p);

} // namespace rz
