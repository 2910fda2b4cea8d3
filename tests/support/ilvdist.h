// The interleave measured the slow way, one pair of sectors at a time by
// scanning IDs: the program reads a track's IDs in one pass (rdids), and
// the tests use this to check the controller's ID timing.
#pragma once

#include <cstdint>

#include "hdc/state.h"

namespace rz {

// Scans IDs until sector `wanted` passes; 1 with the count, or 0. A scan
// that timed out gives "Drive not ready" in *hderrno and is looked at all
// the same.
int scanid(HdcState& st, uint8_t wanted, int16_t* count, uint16_t* hderrno = nullptr);
// The IDs passing from sector a to sector b of the track at cyl, head; 0
// when one is not found or the load failed. *hderrno: the load's code, or
// that of a scan that timed out.
int16_t ilvdist(HdcState& st, int16_t cyl, uint8_t head, int16_t a, int16_t b, uint16_t* hderrno = nullptr);

} // namespace rz
