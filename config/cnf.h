// The drive configuration file reader.
#pragma once

#include "config/state.h"

namespace rz {

// Asks for the file name, reads the whole file into cnflist; ends the
// program (ProgramEnd 2) on any error in the file.
void rdcnf(State& st);

} // namespace rz
