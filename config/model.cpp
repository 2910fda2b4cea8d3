// Geometry arithmetic over the drive and logical-unit model: finding a
// unit's record, track ranges, stepping a position, block
// numbers and the logical-unit sets of command arguments.
#include "config/model.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "platform/console.h"
#include "base/conutil.h"
#include "base/unwind.h"

namespace rz {

namespace {

// A number that should never reach gldp: a consistency failure, not an
// operator error, so no bell.
[[noreturn]] void botch(ModelState& st, int16_t lun, int16_t maxlun) {
  // Written directly: a pending break must not turn the end into an unwind.
  char msg[64];
  std::snprintf(msg, sizeof msg, "gldp botch: lun=%d, maxlun=%d\n", lun, maxlun);
  if (st.con) st.con->err(msg);
  throw ProgramEnd{2};
}

} // namespace

ludef* gldp(ModelState& st, drvdef* d, int16_t lun) {
  if (lun > d->maxlun || lun < 0) botch(st, lun, d->maxlun);
  // lulist holds unit maxlun; each next is one unit lower.
  ludef* u = d->lulist;
  for (int16_t i = d->maxlun; i > lun && u; --i) u = u->next;
  if (!u) botch(st, lun, d->maxlun); // a chain shorter than maxlun + 1
  return u;
}

trkrange gldlims(ModelState& st, int16_t lun) {
  const uint16_t heads = static_cast<uint16_t>(st.curdrv->maxhead + 1);
  trkrange r;
  uint16_t t; // linear track just after the range
  if (lun == -1) {
    t = static_cast<uint16_t>(st.curdrv->alttrks);
  } else {
    const ludef* u = gldp(st, st.curdrv, lun);
    r.firstcyl = static_cast<uint16_t>(u->scyl);
    r.firsthead = u->shead;
    t = static_cast<uint16_t>(r.firstcyl * heads + u->ntrks + r.firsthead);
  }
  const uint16_t last = static_cast<uint16_t>(t - 1);
  r.lastcyl = last / heads;
  r.lasthead = last % heads;
  return r;
}

void nextsec(ModelState& st, chs& at) {
  if (++at.sec > st.maxsec) {
    at.sec = 0;
    ++at.head;
  }
  if (at.head > st.curdrv->maxhead) {
    at.head = 0;
    ++at.cyl;
  }
}

uint32_t chs2blk(ModelState& st, uint16_t cyl, uint16_t head, uint16_t sec) {
  const uint32_t heads = static_cast<uint32_t>(st.curdrv->maxhead + 1);
  const uint32_t spt = static_cast<uint32_t>(st.maxsec) + 1;
  return (uint32_t{cyl} * heads + head) * spt + sec;
}

void blk2chs(ModelState& st, uint32_t blk, int16_t* cyl, uint8_t* head, uint8_t* sec) {
  const uint32_t spt = static_cast<uint32_t>(st.maxsec) + 1;
  const uint32_t tps = spt * static_cast<uint32_t>(st.curdrv->maxhead + 1); // sectors a cylinder
  const uint32_t r = blk % tps;
  *cyl = static_cast<int16_t>(blk / tps);
  *head = static_cast<uint8_t>(r / spt);
  *sec = static_cast<uint8_t>(r % spt);
}

chs blk2chs(ModelState& st, uint32_t blk) {
  chs at;
  blk2chs(st, blk, &at.cyl, &at.head, &at.sec);
  return at;
}

uint8_t lunits(ModelState& st, int16_t count, char** words) {
  const int16_t maxlun = st.curdrv->maxlun;
  if (maxlun == 0) return 0x01; // one unit: no argument needed or looked at
  if (count < 1) {
    errf(st, "\aLogical unit not specified\n");
    return 0;
  }
  if (abbrev("ALL", words[0])) return static_cast<uint8_t>((1u << (maxlun + 1)) - 1);

  uint8_t set = 0;
  for (int16_t i = 0; i < count; ++i) {
    const int16_t n = wordval(words[i]);
    if (!inrange(n, 0, maxlun)) {
      errf(st, "\aBad logical unit number\n");
      return 0;
    }
    set = static_cast<uint8_t>(set | (1u << n));
  }
  return set;
}

int lucount(uint8_t set) {
  int n = 0;
  for (; set; set = static_cast<uint8_t>(set & (set - 1))) ++n;
  return n;
}

namespace {

template <class T>
T* pooled(ModelState& st, std::vector<std::unique_ptr<T>>& pool) {
  try {
    pool.push_back(std::make_unique<T>());
  } catch (const std::bad_alloc&) {
    nomem(st);
  }
  return pool.back().get();
}

} // namespace

drvdef* mkdrive(ModelState& st) { return pooled(st, st.drvpool); }

int32_t nexttrack(const drvdef& d) {
  const ludef* last = d.lulist;
  if (!last) return d.alttrks;
  return int32_t(last->scyl) * (d.maxhead + 1) + last->shead + last->ntrks;
}

ludef* mkunit(ModelState& st, drvdef* d, uint16_t ntrks) {
  const int32_t start = nexttrack(*d);
  ludef* u = pooled(st, st.lupool);
  const uint16_t heads = static_cast<uint16_t>(d->maxhead + 1);
  u->scyl = static_cast<int16_t>(static_cast<uint16_t>(start) / heads);
  u->shead = static_cast<uint8_t>(static_cast<uint16_t>(start) % heads);
  u->ntrks = ntrks;
  u->nblks = static_cast<uint16_t>(std::min<uint32_t>(uint32_t(ntrks) * (st.maxsec + 1u), 65535));
  u->next = d->lulist;
  d->lulist = u;
  return u;
}

} // namespace rz
