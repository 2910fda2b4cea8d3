// Reading and writing the AST record in block 0.
#include "ast/astrec.h"

#include <algorithm>

#include "ast/ast.h"
#include "ast/keep.h"
#include "ast/mark.h"
#include "config/model.h"
#include "hdc/driveops.h"
#include "hdc/taskfile.h"

namespace rz {

void astbuild(AstState& st, uint8_t* rec) {
  const drvdef& d = *st.curdrv;
  AstRecord r;
  r.maxcyl = uint16_t(d.maxcyl);
  r.maxhead = uint8_t(d.maxhead);
  r.maxsec = st.maxsec;
  r.maxlun = uint8_t(d.maxlun);
  // A cylinder past 1020 saturates: 256 would wrap round to "from cylinder 0".
  r.wpc4 = uint8_t(std::clamp(d.wpccyl / 4, 0, 255));
  r.steprate = uint8_t(d.steprate);
  r.lzcyl = uint16_t(d.lzcyl);
  for (int16_t n = 0; n <= d.maxlun && n < kRecUnitSlots; ++n) {
    const ludef* u = gldp(st, st.curdrv, n);
    r.units[n] = {uint16_t(u->scyl), u->shead, u->ntrks};
  }
  uint16_t cnt = std::min<uint16_t>(astn(st), kAstRecMax);
  r.count = uint8_t(cnt);
  for (uint16_t k = 0; k < cnt; ++k) {
    const astent& e = st.astab[k];
    r.entries.push_back({uint16_t(e.cyl), e.head, e.sec});
  }
  encode_ast_record(r, rec, st.secsize);
}

int astparse(AstState& st, const uint8_t* rec) {
  // While the table is not valid it is empty: nothing of an earlier unit
  // or cartridge, and nothing taken before a bad entry, stays behind.
  st.astvalid = 0;
  st.astcnt = 0;
  st.astdisk = 0;
  st.astrefused = astrefusal{};
  AstRecord r;
  if (!decode_ast_record(rec, &r)) return 0;
  uint8_t cnt = r.count;
  // More than A entries would also run past the one sector.
  if (cnt > astlim(st)) return 0;
  const drvdef& d = *st.curdrv;
  // Taken in the stored order, which need not be sorted nor free of a
  // sector listed twice: entry k's alternate is block k + 1 all the same,
  // and the driver reads a doubled sector from its first entry's.
  for (uint16_t k = 0; k < cnt; ++k) {
    const astent e{int16_t(r.entries[k].cyl), r.entries[k].head, r.entries[k].sec};
    // Marking an entry off the drive's geometry would flag another sector.
    const bool off_drive = e.cyl < 0 || e.cyl > d.maxcyl || e.head > d.maxhead || e.sec > st.maxsec;
    if (off_drive || !astsys(st, chs{e.cyl, e.head, e.sec})) {
      st.astrefused = astrefusal{uint8_t(k + 1), !off_drive, e};
      return 0;
    }
    st.astab[k] = e;
    st.astalt[k] = uint16_t(k + 1);
    st.astdsk[k] = e;
  }
  st.astcnt = cnt;
  st.astdisk = cnt;
  st.astvalid = 1;
  return 1;
}

int rdsec0(AstState& st, uint8_t* buf, uint16_t* hderrno) {
  if (!unitrestore(st, 0, hderrno)) return 0;
  const uint16_t rc = hdread(st, chs{}, buf);
  if (hderrno) *hderrno = rc;
  return rc == 0 ? 1 : 0;
}

int astread(AstState& st) {
  st.astvalid = 0;
  st.astcnt = 0;
  st.astdisk = 0;
  st.astdirty = 0;
  st.astrefused = astrefusal{};
  // What an interrupted change of this disk kept goes back first; the
  // table is not valid while its alternates wait.
  if (keepback(st) < 0) return 0;
  if (!rdsec0(st, st.secbuf.data())) return 0;
  if (!astparse(st, st.secbuf.data())) return 0;
  // A listed sector whose track still lacks its flag (a marking given
  // up) is marked at the first save.
  if (markdue(st)) st.astdirty = 1;
  return 1;
}

int astwrite(AstState& st) {
  if (!unitrestore(st, 1)) return 0;
  astbuild(st, st.secbuf.data());
  // Block 0 is a system sector: written in place, never redirected.
  if (const uint16_t rc = hdwrite(st, chs{}, st.secbuf.data())) {
    hderror(st, rc, 0);
    return 0;
  }
  st.astdirty = 0;
  return 1;
}

} // namespace rz
