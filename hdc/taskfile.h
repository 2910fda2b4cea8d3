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
// The same on a bus held in a local, so that a loop over the data port need
// not reload st.bus after every call.
inline uint8_t inb(PortBus& bus, uint16_t port) { return bus.in(port); }
inline void outb(PortBus& bus, uint16_t port, uint8_t v) { bus.out(port, v); }

// Wait limits, counted in status reads.
constexpr int kBusyRise = 20;           // reads for the busy bit to rise
constexpr uint32_t kPoll = 4 * 65536;   // reads for busy to fall, or seek complete
constexpr int kSeekBusyWaits = 6;       // busy waits a seek may take

// Error codes; bit 15 marks a fatal one.
enum : uint16_t {
  kErrNone = 0,
  kErrNotReady = 0x8002,
  kErrSeek = 0x8004,
  kErrWriteFault = 0x8005,
  kErrCorrected = 7,
  kErrAbort = 0x800A,
  kFatal = 0x8000,
};

// A read that delivered its data: no error, or corrected data (code 7),
// which DUMP and the bad-block marking take as success.
inline bool readok(uint16_t code) { return code == kErrNone || code == kErrCorrected; }

int hdload(State& st);
uint8_t hdbusy(State& st, bool* timedout);
uint8_t hdwait(State& st, bool* timedout);
int hdseekwait(State& st);
void hdstat(State& st);
void hderror(State& st, int16_t abort);
// The name of an error code, as the report prints it.
const char* hdname(uint16_t code);

} // namespace rz

