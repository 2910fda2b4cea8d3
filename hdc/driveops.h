// Drive operations built on the task-file protocol.
#pragma once

#include <cstdint>

#include "base/state.h"

namespace rz {

int hdtest(State& st);
uint16_t hdrestore(State& st);
uint16_t hdfmttrk(State& st);
uint16_t hdwrite(State& st);
uint16_t hdread(State& st);
// Scans IDs until sector `wanted` passes; 1 with the count, or 0.
int scanid(State& st, uint8_t wanted, int16_t* count);
int16_t ilvdist(State& st, int16_t a, int16_t b);
// Reads the IDs of the next n sectors passing under the heads, where they
// stand: ids[k] is the sector number of the k-th (a bad-flagged ID too),
// or -1 where it could not be read. 0 when the task file load failed.
int rdids(State& st, int16_t* ids, int n);
int hdready(State& st);
int hdwprot(State& st);
void wpcheck(State& st);
int unitrestore(State& st, int16_t report);

} // namespace rz
