// Drive operations: each loads the task file with the position it is
// given, sends its command (and data), waits and gives the error code; a
// transfer the host failed under ends the command.
#include "hdc/driveops.h"

#include <algorithm>

#include "hdc/taskfile.h"
#include "base/conutil.h"

namespace rz {

namespace {

constexpr int kTestDelay = 100;        // empty iterations before reading hpcl back
constexpr int kReadyPasses = 128;
constexpr uint32_t kReadyReads = 65536;

// The status bits that send a write or format to the decode.
constexpr uint8_t kTrouble = kStWf | kStCorr | kStErr;

// The end of a transfer: its code, unless the host under the drive failed
// (see hdhost).
uint16_t hdend(HdcState& st, uint16_t hderrno) {
  if (hderrno) hdhost(st, hderrno);
  return hderrno;
}

} // namespace

int hdtest(HdcState& st) {
  outb(st, st.hpcsr, kCmdNone);
  uint16_t ignored = 0;
  hdwait(st, nullptr, ignored); // a time-out here tells nothing
  uint8_t v = static_cast<uint8_t>(~inb(st, st.hpcl));
  outb(st, st.hpcl, v);
  // A short delay the optimiser keeps, before the byte is read back.
  volatile int sink = 0;
  for (int i = 0; i < kTestDelay; ++i) sink = i;
  (void)sink;
  return inb(st, st.hpcl) == v ? 0 : 1;
}

uint16_t hdrestore(HdcState& st) {
  outb(st, st.hpcsr, kCmdNone);
  uint16_t hderrno = 0;
  if (!hdload(st, chs{}, hderrno)) return hderrno;
  outb(st, st.hperr, st.wpcreg); // write precompensation, kept by the controller
  outb(st, st.hpcsr, kCmdRestore | 0x0F);
  if (!hdseekwait(st, hderrno)) return hderrno;
  outb(st, st.hpcsr, static_cast<uint8_t>(kCmdRestore | st.stepreg));
  hdseekwait(st, hderrno);
  return hderrno;
}

uint16_t hdfmttrk(HdcState& st, int16_t cyl, uint8_t head, const ilvent* tab) {
  outb(st, st.hpcsr, kCmdNone);
  uint16_t hderrno = 0;
  if (!hdload(st, chs{cyl, head, 0}, hderrno)) return hderrno;
  outb(st, st.hpcsr, static_cast<uint8_t>(kCmdSeek | st.stepreg));
  if (!hdseekwait(st, hderrno)) return hderrno;
  wpcheck(st);
  const int n = st.maxsec + 1;
  outb(st, st.hpsc, static_cast<uint8_t>(n));
  outb(st, st.hpsec, st.gapreg);
  outb(st, st.hpcsr, kCmdFormat);
  // The data block follows the command at once: the table, then zeros,
  // sent as one string of the data port.
  PortBus& bus = *st.bus;
  const uint16_t dat = st.hpdat;
  const int size = st.secsize;
  uint8_t table[2 * kIlvMax] = {};
  int len = 0;
  for (int k = 0; k < n && k < kIlvMax && len + 2 <= size; ++k) {
    table[len++] = tab[k].flag;
    table[len++] = tab[k].sec;
  }
  bus.outs(dat, table, size_t(len));
  static const uint8_t zeros[512] = {};
  for (int left = size - len; left > 0; left -= int(sizeof zeros))
    bus.outs(dat, zeros, size_t(std::min(left, int(sizeof zeros))));
  bool to = false;
  uint8_t s = hdwait(st, &to, hderrno);
  if (!to && (s & kTrouble)) hdstat(st, hderrno);
  return hdend(st, hderrno);
}

uint16_t hdwrite(HdcState& st, chs at, const uint8_t* buf) {
  uint16_t hderrno = 0;
  if (!hdload(st, at, hderrno)) return hderrno;
  outb(st, st.hpcsr, kCmdWrite);
  // All the data goes before any look at the status.
  st.bus->outs(st.hpdat, buf, st.secsize);
  bool to = false;
  uint8_t s = hdwait(st, &to, hderrno);
  if (!to && (s & kTrouble)) hdstat(st, hderrno);
  return hdend(st, hderrno);
}

uint16_t hdread(HdcState& st, chs at, uint8_t* buf) {
  uint16_t hderrno = 0;
  if (!hdload(st, at, hderrno)) return hderrno;
  outb(st, st.hpcsr, kCmdRead);
  bool to = false;
  hdwait(st, &to, hderrno);
  if (to) return hdend(st, hderrno); // buf keeps what it held
  // The transfer comes before the decode, so corrected data (code 7) is
  // delivered, and a failed read leaves whatever the data register gave.
  st.bus->ins(st.hpdat, buf, st.secsize);
  if (inb(st, st.hpcsr) & (kStCorr | kStErr)) hdstat(st, hderrno);
  return hdend(st, hderrno);
}

int rdids(HdcState& st, chs at, int16_t* ids, int n, uint16_t* hderrno) {
  for (int k = 0; k < n; ++k) ids[k] = -1;
  uint16_t err = 0;
  const int loaded = hdload(st, at, err);
  if (hderrno) *hderrno = err;
  if (!loaded) return 0;
  for (int k = 0; k < n; ++k) {
    // Each scan takes one ID off the track, readable or not, so slot k of
    // the result lies k IDs after the first.
    outb(st, st.hpcsr, kCmdScanId);
    bool to = false;
    uint16_t ignored = 0;
    uint8_t s = hdwait(st, &to, ignored);
    if (to) continue; // while busy the registers give only the status
    if ((s & kStErr) && !(inb(st, st.hperr) & kErBadBlock)) continue;
    ids[k] = inb(st, st.hpsec);
  }
  return 1;
}

int hdready(HdcState& st) {
  outb(st, st.hpcsr, kCmdNone);
  uint16_t ignored = 0;
  hdload(st, chs{}, ignored); // not examined: the drive is expected to be not ready yet
  PortBus& bus = *st.bus;
  const uint16_t csr = st.hpcsr;
  for (int pass = 0; pass < kReadyPasses; ++pass) {
    for (uint32_t i = 0; i < kReadyReads; ++i)
      if (inb(bus, csr) & kStReady) return 1;
    chkbrk(st); // the one wait that lets a Ctrl-Break in
  }
  return 0;
}

int hdwprot(HdcState&) { return 0; }

void wpcheck(HdcState& st) {
  if (hdwprot(st) == 0) return;
}

int unitrestore(HdcState& st, int16_t report, uint16_t* hderrno) {
  if (!st.curdrv) {
    if (hderrno) *hderrno = kErrNotReady; // no drive to answer
    return 0;
  }
  // At most 255: a large maxcyl must not wrap round to a small value.
  st.wpcreg = static_cast<uint8_t>(std::clamp(st.curdrv->maxcyl / 8, 0, 255));
  st.stepreg = static_cast<uint8_t>(st.curdrv->steprate);
  st.maxsec = 16;
  st.sdhbits = kSdhSector512;
  st.gapreg = 14;
  if (st.eccmode) st.sdhbits += kSdhEcc;
  if (st.restored[st.curunit & 3]) return 1;
  const uint16_t rc = hdrestore(st);
  if (rc == 0) {
    st.restored[st.curunit & 3] = 1;
    return 1;
  }
  if (hderrno) *hderrno = rc;
  if (report) {
    hderror(st, rc, 0);
    errf(st, "\aDrive restore failed\n");
  }
  return 0;
}

} // namespace rz
