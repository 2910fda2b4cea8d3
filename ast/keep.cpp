// Keeping what a change of the disk destroys until the change is complete,
// and putting it back after an interruption.
#include "ast/keep.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "ast/ast.h"
#include "config/model.h"
#include "hdc/driveops.h"
#include "hdc/taskfile.h"
#include "platform/keep_store.h"
#include "platform/le.h"
#include "shell/conutil.h"

namespace rz {

namespace {

enum : uint8_t { kKeptAlts = 1, kKeptTrack = 2 };
enum : size_t { kHead = 12, kSecLen = 512 };
constexpr uint8_t kVersion = 1;

uint32_t crc(const uint8_t* p, size_t n) { return uint32_t(::crc32(::crc32(0, nullptr, 0), p, uInt(n))); }

std::vector<uint8_t> frame(uint8_t what, uint16_t n, size_t body) {
  std::vector<uint8_t> b(kHead + body, 0);
  std::memcpy(b.data(), "RZKP", 4);
  b[4] = what;
  b[5] = kVersion;
  w16l(b.data() + 6, n);
  return b;
}

void seal(std::vector<uint8_t>& b) { w32l(b.data() + 8, crc(b.data() + kHead, b.size() - kHead)); }

// A kept file as written: its kind, or 0 when it is not one.
uint8_t kind(const std::vector<uint8_t>& b) {
  if (b.size() < kHead || std::memcmp(b.data(), "RZKP", 4) != 0 || b[5] != kVersion) return 0;
  if (r32l(b.data() + 8) != crc(b.data() + kHead, b.size() - kHead)) return 0;
  const size_t n = r16l(b.data() + 6);
  if (b[4] == kKeptAlts && b.size() == kHead + 2 * kSecLen + n * (4 + kSecLen)) return kKeptAlts;
  if (b[4] == kKeptTrack && b.size() == kHead + 4 + n * (2 + kSecLen)) return kKeptTrack;
  return 0;
}

void atblk(State& st, uint32_t blk, uint8_t* buf) {
  blk2chs(st, blk, &st.curcyl, &st.curhead, &st.cursec);
  st.curbuf = buf;
}

int store(State& st, const std::vector<uint8_t>& b) {
  if (std::string why = st.keep->put(st.curunit, b); !why.empty()) {
    errf(st, "\aCan't keep a copy beside the disk: %s\n", why.c_str());
    return 0;
  }
  return 1;
}

// Nothing else is kept for the disk: what an earlier change left is put
// back first, for only one thing can be kept at a time.
int vacant(State& st) {
  // The caller goes on with its own track and format table.
  const int16_t cyl = st.curcyl;
  const uint8_t head = st.curhead, sec = st.cursec;
  uint8_t* const buf = st.curbuf;
  ilvent tab[kIlvMax];
  std::copy(std::begin(st.ilvtab), std::end(st.ilvtab), tab);
  const int ok = keepback(st);
  std::copy(std::begin(tab), std::end(tab), st.ilvtab);
  st.curcyl = cyl;
  st.curhead = head;
  st.cursec = sec;
  st.curbuf = buf;
  if (ok) return 1;
  errf(st, "\aCan't keep a copy beside the disk while an earlier one waits to be put back\n");
  return 0;
}

int altsback(State& st, const std::vector<uint8_t>& b) {
  const uint8_t* before = b.data() + kHead;
  const uint8_t* after = before + kSecLen;
  const uint16_t n = r16l(b.data() + 6);
  std::vector<uint8_t> rec(kSecLen);
  if (!rdsec0(st, rec.data())) {
    errf(st, "\aCan't read block 0 to put back the alternates kept beside the disk\n");
    return 0;
  }
  // The save ended after its record: the moves were complete.
  if (std::memcmp(rec.data(), after, kSecLen) == 0) {
    keepdrop(st);
    return 1;
  }
  if (std::memcmp(rec.data(), before, kSecLen) != 0) {
    errf(st, "Dropped the alternates kept beside the disk: block 0 holds another table\n");
    keepdrop(st);
    return 1;
  }
  const uint8_t* p = after + kSecLen;
  for (uint16_t k = 0; k < n; ++k, p += 4 + kSecLen) {
    uint32_t blk = r32l(p);
    if (blk < 1 || blk > altlim(st)) {
      errf(st, "\aCan't put back block %u: not an alternate sector of this disk\n", unsigned(blk));
      return 0;
    }
    std::memcpy(rec.data(), p + 4, kSecLen);
    atblk(st, blk, rec.data());
    if (hdwrite(st)) {
      hderror(st, 0);
      errf(st, "\aCan't put back the alternates kept beside the disk\n");
      return 0;
    }
  }
  keepdrop(st);
  errf(st, "Put back %u alternate sectors of unit %d moved by an interrupted save of the AST\n", unsigned(n),
       int(st.curunit));
  return 1;
}

int trackback(State& st, const std::vector<uint8_t>& b) {
  const uint8_t* p = b.data() + kHead;
  const uint16_t n = r16l(b.data() + 6);
  const int16_t cyl = int16_t(r16l(p));
  const uint8_t head = p[2];
  const drvdef& d = *st.curdrv;
  bool fits = n == st.maxsec + 1 && cyl >= 0 && cyl <= d.maxcyl && head <= d.maxhead;
  for (uint16_t k = 0; fits && k < n; ++k) fits = p[4 + 2 * k + 1] <= st.maxsec;
  if (!fits) {
    errf(st, "\aCan't put back the track kept beside the disk: not a track of this drive\n");
    return 0;
  }
  st.curcyl = cyl;
  st.curhead = head;
  for (uint16_t k = 0; k < n; ++k) st.ilvtab[k] = ilvent{p[4 + 2 * k], p[4 + 2 * k + 1]};
  auto fail = [&] {
    hderror(st, 0);
    errf(st, "\aCan't put back cylinder %d, head %d kept beside the disk\n", int(cyl), int(head));
    return 0;
  };
  if (hdfmttrk(st)) return fail();
  const uint8_t* data = p + 4 + 2 * n;
  std::vector<uint8_t> sec(kSecLen);
  for (uint8_t s = 0; s < n; ++s) {
    bool flagged = false;
    for (uint16_t k = 0; k < n; ++k)
      if (st.ilvtab[k].sec == s) flagged = (st.ilvtab[k].flag & kIdBadBlock) != 0;
    std::memcpy(sec.data(), data + size_t(s) * kSecLen, kSecLen);
    st.curcyl = cyl;
    st.curhead = head;
    st.cursec = s;
    st.curbuf = sec.data();
    // A sector flagged bad refuses the write; its data lives in its alternate.
    if (hdwrite(st) && !flagged) return fail();
  }
  keepdrop(st);
  errf(st, "Put back cylinder %d, head %d of unit %d from an interrupted bad block marking\n", int(cyl), int(head),
       int(st.curunit));
  return 1;
}

} // namespace

int keepalts(State& st, const uint8_t* before, const uint8_t* after, const keptblks& k) {
  if (!st.keep) return 1;
  if (!vacant(st)) return 0;
  const uint16_t n = uint16_t(k.blk.size());
  std::vector<uint8_t> b = frame(kKeptAlts, n, 2 * kSecLen + n * (4 + kSecLen));
  uint8_t* p = b.data() + kHead;
  std::memcpy(p, before, kSecLen);
  std::memcpy(p + kSecLen, after, kSecLen);
  p += 2 * kSecLen;
  for (uint16_t i = 0; i < n; ++i, p += 4 + kSecLen) {
    w32l(p, k.blk[i]);
    std::memcpy(p + 4, k.data.data() + size_t(i) * kSecLen, kSecLen);
  }
  seal(b);
  return store(st, b);
}

int keeptrk(State& st) {
  if (!st.keep) return 1;
  const int16_t cyl = st.curcyl;
  const uint8_t head = st.curhead;
  // A retry of the same track replaces its own copy.
  std::vector<uint8_t> old;
  std::string why;
  bool same = st.keep->get(st.curunit, &old, &why) == 1 && kind(old) == kKeptTrack &&
              r16l(old.data() + kHead) == uint16_t(cyl) && old[kHead + 2] == head;
  if (!same && !vacant(st)) return 0;
  const uint16_t n = uint16_t(st.maxsec + 1);
  std::vector<uint8_t> b = frame(kKeptTrack, n, 4 + n * (2 + kSecLen));
  uint8_t* p = b.data() + kHead;
  w16l(p, uint16_t(cyl));
  p[2] = head;
  for (uint16_t k = 0; k < n; ++k) {
    p[4 + 2 * k] = st.ilvtab[k].flag;
    p[4 + 2 * k + 1] = st.ilvtab[k].sec;
  }
  std::memcpy(p + 4 + 2 * n, st.secbuf.data(), size_t(n) * kSecLen);
  seal(b);
  return store(st, b);
}

void keepdrop(State& st) {
  if (!st.keep) return;
  if (std::string why = st.keep->drop(st.curunit); !why.empty())
    errf(st, "\aCan't remove the copy kept beside the disk: %s\n", why.c_str());
}

int keepback(State& st) {
  if (!st.keep || !st.curdrv) return 1;
  std::vector<uint8_t> b;
  std::string why;
  int got = st.keep->get(st.curunit, &b, &why);
  if (got == 0) return 1;
  if (got < 0) {
    errf(st, "\aCan't read the copy kept beside the disk: %s\n", why.c_str());
    return 0;
  }
  if (!unitrestore(st, 0)) return 0;
  switch (kind(b)) {
  case kKeptAlts:
    return altsback(st, b);
  case kKeptTrack:
    return trackback(st, b);
  default:
    // Not a file this program wrote; the next copy kept replaces it.
    errf(st, "\aIgnored the copy kept beside the disk of unit %d: it is damaged\n", int(st.curunit));
    return 1;
  }
}

} // namespace rz
