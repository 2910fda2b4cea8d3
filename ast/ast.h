// The alternate sector table and its record in block 0.
#pragma once

#include <cstdint>

#include "base/state.h"

namespace rz {

// Entries the one-sector record can hold: (512 - 52) / 4.
constexpr uint16_t kAstRecMax = kAstRecMaxEntries;

// L: the unit's alternate sectors, blocks 1 to L of the alternate area.
uint32_t altlim(State& st);
// A = min(L, 115), also never beyond the room in astab: the most entries
// the current unit's table may hold.
uint16_t astlim(State& st);
// The entries in use, never more than astab has room for.
uint16_t astn(const State& st);

int astfind(State& st);
// The index of the sector at the position registers in the table, or -1.
int astindex(const State& st);
int astsys(State& st);
void astadd(State& st);
void astsort(State& st);
int16_t astcmp(const astent& a, const astent& b);
void astdeltrk(State& st);
int rdsec0(State& st, uint8_t* buf);
int astread(State& st);
int astwrite(State& st);
uint16_t wrsec(State& st);

} // namespace rz
