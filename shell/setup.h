// The set-up dialogue between the banner and the first prompt.
#pragma once

#include "commands/state.h"

namespace rz {

// The whole dialogue from a fresh state; ends the program (ProgramEnd) where it cannot go on.
void setup(State& st);
// Asks the controller's base address and tests it, then the drives attached
// and the starting unit; a controller that does not answer ends the program.
void askbase(State& st);
// The drive selection menu for unit, until a listed type is chosen.
void selmenu(State& st, int unit);
// Releases the drive types and units no drive was given, once chosen.
void freeunused(State& st);
// The sector buffer and a table as large as the largest alternate area
// holds; out of memory, or no alternate track, ends the program (nomem).
void allocbufs(State& st);

} // namespace rz
