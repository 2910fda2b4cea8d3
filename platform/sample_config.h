// Where the sample configuration installed with the program lies.
#pragma once

#include <string>

namespace rz {

// The installed sample, found from the running program's own path: the
// install puts it at a fixed place relative to the programs' folder, so the
// lookup holds for any prefix and after a move of the whole tree. "" when
// the program does not run from an installed tree (the build folder).
std::string installed_sample_config();

// The same lookup from a given program path, for the tests.
std::string sample_config_beside(const std::string& program);

} // namespace rz
