// Task-file protocol: loading the registers, waits, status decode, report.
#pragma once

#include <cstdint>

#include "config/state.h"
#include "platform/portbus.h"

namespace rz {

// Register offsets from the base address.
enum : uint16_t { kDat = 0, kErr = 1, kSc = 2, kSec = 3, kCl = 4, kCh = 5, kSdh = 6, kCsr = 7 };

// Status bits.
enum : uint8_t {
  kStBusy = 0x80,  // a command is executing
  kStReady = 0x40, // the selected drive is ready
  kStWf = 0x20,    // write fault
  kStSc = 0x10,    // seek complete
  kStDrq = 0x08,   // data request (never tested)
  kStCorr = 0x04,  // a data error was corrected
  kStErr = 0x01,   // the error register holds the cause
};

// Port access: the hot path, one virtual call a byte.
inline uint8_t inb(State& st, uint16_t port) { return st.bus->in(port); }
inline void outb(State& st, uint16_t port, uint8_t v) { st.bus->out(port, v); }

int hdload(State& st);
uint8_t hdbusy(State& st, bool* timedout);
uint8_t hdwait(State& st, bool* timedout);
int hdseekwait(State& st);
void hdstat(State& st);
void hderror(State& st, int16_t abort);
// The name of an error code, as the report prints it.
const char* hdname(uint16_t code);

} // namespace rz

