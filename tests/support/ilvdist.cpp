#include "tests/support/ilvdist.h"

#include "hdc/regs.h"
#include "hdc/taskfile.h"

namespace rz {

int scanid(HdcState& st, uint8_t wanted, int16_t* count, uint16_t* hderrno) {
  // At most maxsec scans, one fewer than the IDs of a track: a wait that
  // starts just after the wanted ID gives up rather than go round again.
  int16_t n = 0;
  int ok = 0;
  while (n < st.maxsec) {
    outb(st, st.hpcsr, kCmdScanId);
    // A time-out gives its code; the status is examined anyway.
    uint16_t timedout = 0;
    uint8_t s = hdwait(st, nullptr, timedout);
    if (timedout && hderrno) *hderrno = timedout;
    if ((s & kStErr) && !(inb(st, st.hperr) & kErBadBlock)) break;
    ++n;
    if (inb(st, st.hpsec) == wanted) {
      ok = 1;
      break;
    }
  }
  if (count) *count = n;
  return ok;
}

int16_t ilvdist(HdcState& st, int16_t cyl, uint8_t head, int16_t a, int16_t b, uint16_t* hderrno) {
  uint16_t err = 0;
  const int loaded = hdload(st, chs{cyl, head, static_cast<uint8_t>(a)}, err);
  if (!hderrno) hderrno = &err;
  *hderrno = err;
  if (!loaded) return 0;
  int16_t n = 0;
  if (!scanid(st, static_cast<uint8_t>(a), &n, hderrno)) return 0;
  if (!scanid(st, static_cast<uint8_t>(b), &n, hderrno)) return 0;
  return n;
}

} // namespace rz
