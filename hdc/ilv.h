// The interleave table.
#pragma once

#include <cstdint>

#include "hdc/state.h"

namespace rz {

// Fills tab[0..n-1] for a track of n sectors and the factor f (1..n).
void mkilv(ilvent* tab, int n, int16_t f);
// The program's table for the current track length (maxsec + 1).
void mkilv(HdcState& st, int16_t f);

} // namespace rz
