// Task-file protocol: loading the registers before a command, the bounded
// status waits, the decode of status and error registers into an error
// code, the error report with its register dump, and the end of a command
// that the host under the drives failed.
#include "hdc/taskfile.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "base/conutil.h"
#include "base/unwind.h"

namespace rz {

namespace {

// Error register bits and the code each gives, searched in this order (not
// bit order): 0x50 is "Record not found", 0x06 "Command abort".
struct errmap {
  uint8_t mask;
  uint16_t code;
};
constexpr errmap errtab[] = {
    {kErIdNf | kErIdCrc, kErrNotFound},
    {kErAbort, kErrAbort},
    {kErTrack0, kErrRestore},
    {kErBadBlock, kErrBadBlock},
    {kErUncorr, kErrUncorrectable},
    {kErDamNf, kErrNoDam},
};

constexpr const char* errnames[] = {
    "No",
    "Controller timeout",
    "Drive not ready",
    "DRQ timeout",
    "Seek",
    "Write fault",
    "Write protect",
    "Correctable data",
    "Data Address Mark not found",
    "Restore",
    "Command abort",
    "Record not found",
    "Uncorrectable data",
    "Bad block detect",
};

// The code for an error register value. Bits outside the table (0, or
// 0x08 alone) give "Command abort": an error nobody can name must stop a
// surface check, not pass for one bad sector.
uint16_t errcode(uint8_t err) {
  for (const errmap& e : errtab)
    if (err & e.mask) return e.code;
  return kErrAbort;
}

} // namespace

int hdload(HdcState& st, chs at, uint16_t& hderrno) {
  hderrno = kErrNone;
  outb(st, st.hpsdh, static_cast<uint8_t>(st.sdhbits | (st.curunit << 4) | at.head));
  outb(st, st.hpsec, at.sec);
  outb(st, st.hpcl, static_cast<uint8_t>(at.cyl & 0xFF));
  outb(st, st.hpch, static_cast<uint8_t>((static_cast<uint16_t>(at.cyl) >> 8) & 0xFF));
  uint8_t s = inb(st, st.hpcsr);
  // Ready is tested first: not ready and faulted at once is "not ready".
  if (!(s & kStReady)) {
    hderrno = kErrNotReady;
    return 0;
  }
  if (s & kStWf) {
    hderrno = kErrWriteFault;
    return 0;
  }
  return 1;
}

namespace {

// hdbusy's loop, inline in each wait that makes it: a sector's command
// passes here once.
[[gnu::always_inline]] inline uint8_t busy_wait(HdcState& st, bool* timedout) {
  PortBus& bus = *st.bus;
  const uint16_t csr = st.hpcsr;
  // Give the controller a moment to raise busy; one that never does passes.
  for (int i = 0; i < kBusyRise; ++i)
    if (inb(bus, csr) & kStBusy) break;
  bool clear = false;
  for (uint32_t i = 0; i < kPoll; ++i) {
    if (!(inb(bus, csr) & kStBusy)) {
      clear = true;
      break;
    }
  }
  if (timedout) *timedout = !clear;
  return inb(bus, csr);
}

} // namespace

uint8_t hdbusy(HdcState& st, bool* timedout) { return busy_wait(st, timedout); }

uint8_t hdwait(HdcState& st, bool* timedout, uint16_t& hderrno) {
  bool to = false;
  uint8_t s = busy_wait(st, &to);
  if (to) hderrno = kErrNotReady;
  if (timedout) *timedout = to;
  return s;
}

int hdseekwait(HdcState& st, uint16_t& hderrno) {
  bool to = true;
  for (int i = 0; i < kSeekBusyWaits && to; ++i) hdbusy(st, &to);
  if (to) {
    hderrno = kErrNotReady;
    return 0;
  }
  PortBus& bus = *st.bus;
  const uint16_t csr = st.hpcsr;
  for (uint32_t i = 0; i < kPoll; ++i)
    if (inb(bus, csr) & kStSc) return 1;
  hderrno = kErrSeek;
  return 0;
}

void hdstat(HdcState& st, uint16_t& hderrno) {
  // A fresh read: the byte that made the caller call may be stale.
  uint8_t s = inb(st, st.hpcsr);
  if (s & kStWf)
    hderrno = kErrWriteFault;
  else if (!(s & kStReady))
    hderrno = kErrNotReady;
  else if (s & kStCorr)
    hderrno = kErrCorrected;
  else if (s & kStErr)
    hderrno = errcode(inb(st, st.hperr));
}

const char* hdname(uint16_t code) {
  uint16_t i = code & 0x7FFF;
  if (i >= sizeof errnames / sizeof errnames[0]) return "Unknown";
  return errnames[i];
}

namespace {

// The error name and the register dump, as one message: a check that
// meets many bad sectors writes one report for each.
void hdreport(HdcState& st, uint16_t hderrno) {
  const uint16_t ports[8] = {st.hpdat, st.hperr, st.hpsc, st.hpsec,
                             st.hpcl,  st.hpch,  st.hpsdh, st.hpcsr};
  // Each register as "%03xh", made by hand: a disk with thousands of
  // failures prints thousands of these.
  static constexpr char kHead[] = " error\nhpdat\thperr\thpsc\thpsec\thpcl\thpch\thpsdh\thpcsr\n";
  const char* name = hdname(hderrno);
  char text[256];
  // The names are this file's, far shorter than the room.
  const size_t n = std::min(std::strlen(name), sizeof text - 1 - (sizeof kHead - 1) - 8 * 5);
  size_t at = 0;
  text[at++] = '\a';
  std::memcpy(text + at, name, n);
  at += n;
  std::memcpy(text + at, kHead, sizeof kHead - 1);
  at += sizeof kHead - 1;
  static constexpr char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 8; ++i) {
    const unsigned v = inb(st, ports[i]);
    char* cell = text + at; // five stores, not a loop over a list
    cell[0] = '0';
    cell[1] = kHex[v >> 4];
    cell[2] = kHex[v & 15];
    cell[3] = 'h';
    cell[4] = '\t';
    at += 5;
  }
  text[at - 1] = '\n';
  errs(st, std::string_view(text, at));
}

[[noreturn]] void hdabort(HdcState& st) {
  errf(st, "** Aborting **\n");
  throw Unwind{2};
}

// The host's cause, as the program's own lines about its files read.
void hdcause(HdcState& st, const std::string& why) { errf(st, "rivuzaz: %s\n", why.c_str()); }

} // namespace

void hderror(HdcState& st, uint16_t hderrno, int16_t abort) {
  hdreport(st, hderrno);
  if (!st.hostwhy.empty()) hdcause(st, std::exchange(st.hostwhy, {}));
  if (abort && (hderrno & kFatal)) hdabort(st);
}

void hdhost(HdcState& st, uint16_t hderrno) {
  std::string why = st.bus->take_host_fault();
  if (why.empty()) return;
  st.hostfail = 1;
  if (st.hosthold) {
    st.hostheld = 1;
    if (st.hostwhy.empty()) st.hostwhy = std::move(why);
    return;
  }
  hdreport(st, hderrno);
  hdcause(st, why);
  hdabort(st);
}

int hdheld(HdcState& st, const std::function<int()>& change) {
  st.hosthold = 1;
  st.hostheld = 0;
  st.hostwhy.clear();
  int ok = 0;
  try {
    ok = change();
  } catch (...) {
    // A break ends the change early: what it held goes with it.
    st.hosthold = st.hostheld = 0;
    st.hostwhy.clear();
    throw;
  }
  st.hosthold = 0;
  if (!st.hostheld) return ok;
  st.hostheld = 0;
  // No report followed the failure: its cause is said now.
  if (!st.hostwhy.empty()) hdcause(st, std::exchange(st.hostwhy, {}));
  hdabort(st);
}

} // namespace rz
