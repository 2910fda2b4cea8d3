// The program's interleave table (the order itself: formats/interleave.h).
#pragma once

#include <cstdint>

#include "formats/interleave.h"
#include "hdc/state.h"

namespace rz {

// The program's table for the current track length (maxsec + 1).
void mkilv(HdcState& st, int16_t f);

} // namespace rz
