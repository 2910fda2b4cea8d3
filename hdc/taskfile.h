// Task-file protocol: loading the registers, waits, status decode, report.
#pragma once

#include <cstdint>
#include <functional>

#include "hdc/state.h"
#include "hdc/regs.h"
#include "platform/portbus.h"

namespace rz {

// Port access: a byte read from, or written to, a port of the bus.
inline uint8_t inb(HdcState& st, uint16_t port) { return st.bus->in(port); }
// A byte written to a port.
inline void outb(HdcState& st, uint16_t port, uint8_t v) { st.bus->out(port, v); }
// The same on a bus held in a local, so that a loop over the data port need
// not reload st.bus after every call.
inline uint8_t inb(PortBus& bus, uint16_t port) { return bus.in(port); }
// A byte written to a port of a bus held in a local.
inline void outb(PortBus& bus, uint16_t port, uint8_t v) { bus.out(port, v); }

// Wait limits, counted in status reads.
constexpr int kBusyRise = 20;           // reads for the busy bit to rise
constexpr uint32_t kPoll = 4 * 65536;   // reads for busy to fall, or seek complete
constexpr int kSeekBusyWaits = 6;       // busy waits a seek may take

// A read that delivered its data: no error, or corrected data (code 7),
// which DUMP and the bad-block marking take as success.
inline bool readok(uint16_t code) { return code == kErrNone || code == kErrCorrected; }

// Loads the task file with the unit and position `at`; 1, or 0 with the
// drive's trouble (not ready, write fault) in hderrno.
int hdload(HdcState& st, chs at, uint16_t& hderrno);
// Waits for busy to fall; the status then read. *timedout says whether it
// never fell.
uint8_t hdbusy(HdcState& st, bool* timedout);
// hdbusy, with a time-out giving "Drive not ready" in hderrno.
uint8_t hdwait(HdcState& st, bool* timedout, uint16_t& hderrno);
// Waits for a seek to complete; 1, or 0 with the failure in hderrno.
int hdseekwait(HdcState& st, uint16_t& hderrno);
// Decodes the status and error registers into hderrno; nothing wrong
// leaves it as it was.
void hdstat(HdcState& st, uint16_t& hderrno);
// Reports hderrno with the register dump; a fatal code ends the command
// when abort is set.
void hderror(HdcState& st, uint16_t hderrno, int16_t abort);
// After a failed transfer: when the host under the drives failed (an image
// file could not be read or written), the transfer's report, then the
// cause, and the command ends as on a fatal error, before its caller can
// take the failure for a bad sector.
void hdhost(HdcState& st, uint16_t hderrno);
// Runs a change of the disk that, once begun, must be finished or undone
// whole: a host failure inside it is held (its cause printed after the
// next report) and ends the command when the change is over. Gives what
// the change gives.
int hdheld(HdcState& st, const std::function<int()>& change);
// The name of an error code, as the report prints it.
const char* hdname(uint16_t code);

} // namespace rz

