// The program's interleave table (the order itself: formats/interleave.h).
#pragma once

#include <cstdint>

#include "base/state.h"
#include "formats/interleave.h"

namespace rz {

// The program's table for the current track length (maxsec + 1).
void mkilv(State& st, int16_t f);

} // namespace rz
