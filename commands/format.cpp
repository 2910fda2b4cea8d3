// FORMAT and CLEARAST, and the track-range formatter they share.
#include "ast/ast.h"
#include "ast/mark.h"
#include "commands/cmdutil.h"
#include "commands/commands.h"
#include "config/model.h"
#include "hdc/driveops.h"
#include "hdc/ilv.h"
#include "hdc/taskfile.h"
#include "base/conutil.h"

namespace rz {

int fmtrange(State& st, int16_t lun) {
  const trkrange r = gldlims(st, lun);
  mkilv(st, st.skew);
  // The alternate area is formatted without progress output.
  const Progress p{"FORMAT", lun};
  chs at;
  trkfirst(st, p, r, &at);
  do {
    chkbrk(st);
    if (const uint16_t rc = hdfmttrk(st, at.cyl, at.head, st.ilvtab)) {
      hderror(st, rc, 0);
      errf(st, "\aFormat error - aborting\n");
      return 0;
    }
    // The track's sectors now carry fresh, unflagged IDs.
    astdeltrk(st, at.cyl, at.head);
  } while (trknext(st, p, r, &at));
  return 1;
}

void doformat(State& st, int16_t count, char** words) {
  uint8_t set = lunitgo(st, count, words, true);
  if (set == 0) return;
  for (int16_t u = 0; u < 8; ++u) {
    if (!(set & (1u << u))) continue;
    outf(st, "\nFormatting logical drive %d...\n", u);
    if (!fmtrange(st, u)) return; // later units are left alone
  }
}

int astclear(State& st) {
  if (!unitrestore(st, 1) || !fmtrange(st, -1) || !wrrange(st, -1)) {
    errf(st, "\aCan't format Alternate sector area\n");
    return 0;
  }
  st.astcnt = 0;
  st.astdirty = 0;
  st.astvalid = 1;
  if (!astsave(st)) {
    errf(st, "\aCan't write AST\n");
    return 0;
  }
  return astread(st);
}

void doclear(State& st, int16_t, char**) {
  if (st.astvalid && !confirm(st)) return;
  astclear(st);
}

} // namespace rz
