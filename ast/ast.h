// The alternate sector table and its record in block 0.
#pragma once

#include <cstdint>

#include "config/state.h"

namespace rz {

// Entries the one-sector record can hold.
constexpr uint16_t kAstRecMax = 115;

int astfind(State& st);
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
