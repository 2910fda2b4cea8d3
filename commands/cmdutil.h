// Small pieces shared by the disk command handlers.
#pragma once

#include <cstdint>

#include "commands/state.h"
#include "commands/progress.h"

namespace rz {

// Reads the "t h s" words of DUMP and BADSECTOR: the first three words as
// signed decimal numbers, checked against the current drive in the order
// cylinder, head, sector. On success puts the address in *at and gives 1;
// otherwise prints why and gives 0.
int getchs(State& st, int16_t count, char** words, chs* at);

// The start of the commands that take a lunit set (FORMAT, RDCHK, WRTCHK,
// INIT): the set from the words, the confirmation when `ask` is set, and
// the restore. Gives the set, or 0 when the command ends here (having
// said why).
uint8_t lunitgo(State& st, int16_t count, char** words, bool ask);

// The track walk of FORMAT and the surface checks over the range r from
// gldlims: trkfirst puts *at on its first track, trknext steps head, then
// cylinder, and gives false after the last track. The progress is shown
// at the start and at each new cylinder.
void trkfirst(State& st, const Progress& p, const trkrange& r, chs* at);
// The next track of the walk into *at; false after the last.
bool trknext(State& st, const Progress& p, const trkrange& r, chs* at);

} // namespace rz
