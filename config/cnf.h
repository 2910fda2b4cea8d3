// The drive configuration file reader.
#pragma once

#include <istream>
#include <string_view>

#include "config/state.h"

namespace rz {

// Asks for the file name (again after "Can't open"), reads the whole file
// into cnflist; ends the program (ProgramEnd 2) on any error in the file.
void rdcnf(ModelState& st);

// Reads an already open configuration text as the file `name` (the name
// the messages show), as rdcnf does after opening it.
void rdcnfstream(ModelState& st, std::istream& in, const char* name);
// The same for a text in memory (the plan's copy of the file, a fuzz input).
void rdcnftext(ModelState& st, std::string_view text, const char* name);

} // namespace rz
