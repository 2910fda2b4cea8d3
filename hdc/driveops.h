// Drive operations built on the task-file protocol.
#pragma once

#include <cstdint>

#include "hdc/state.h"

namespace rz {

// Whether a controller answers at the ports: 0 when the cylinder register
// holds the complement written to it, else 1.
int hdtest(HdcState& st);
// Takes the heads of the current unit to cylinder 0 (the task file loaded
// with track 0, sector 0) and sets the step rate; the error code.
uint16_t hdrestore(HdcState& st);
// Formats the track at cyl, head with the interleave table tab (maxsec + 1
// entries), after a seek there; the error code.
uint16_t hdfmttrk(HdcState& st, int16_t cyl, uint8_t head, const ilvent* tab);
// Writes secsize bytes of buf to the sector at; the error code.
uint16_t hdwrite(HdcState& st, chs at, const uint8_t* buf);
// Reads the sector at into buf (secsize bytes); the error code. A read
// that timed out leaves buf as it was.
uint16_t hdread(HdcState& st, chs at, uint8_t* buf);
// Reads the IDs of the next n sectors passing under the heads, where they
// stand, with the task file loaded with at: ids[k] is the sector number
// of the k-th (a bad-flagged ID too), or -1 where it could not be read. 0
// when the task file load failed (its code in *hderrno).
int rdids(HdcState& st, chs at, int16_t* ids, int n, uint16_t* hderrno = nullptr);
// Waits for the current unit to become ready; 1, or 0 after the long
// wait. The one wait a Ctrl-Break may end.
int hdready(HdcState& st);
// Whether the current unit is write protected: never, on these drives.
int hdwprot(HdcState& st);
// The write-protect check before a format.
void wpcheck(HdcState& st);
// Sets the register values of the current drive and restores it unless
// it has been already; 1, or 0 (reported when report is set) with the
// restore's code in *hderrno.
int unitrestore(HdcState& st, int16_t report, uint16_t* hderrno = nullptr);

} // namespace rz
