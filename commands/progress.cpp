#include "commands/progress.h"

#include "base/conutil.h"
#include "platform/console.h"

namespace rz {
namespace {

bool aslines(const State& st) { return st.script.lines && !st.con->is_tty(); }

} // namespace

void cylmsg(State& st, const Progress& p, const trkrange& r, int16_t at) {
  if (p.lun < 0) return;
  if (!aslines(st)) {
    outf(st, "\rCyl:%4d", at);
    st.con->flush(); // it stands without a line end until the next
    return;
  }
  const int cyl = at;
  if (cyl != int(r.firstcyl) && cyl % kLineCyls != 0 && cyl != int(r.lastcyl)) return;
  if (p.pass > 0)
    outf(st, "%s unit %d pass %d %s: cylinder %d of %d\n", p.cmd, p.lun, p.pass, p.write ? "write" : "read", cyl,
         int(r.lastcyl));
  else
    outf(st, "%s unit %d: cylinder %d of %d\n", p.cmd, p.lun, cyl, int(r.lastcyl));
}

void passmsg(State& st, const Progress& p) {
  // Each line names its pass already.
  if (p.lun >= 0 && !aslines(st)) outf(st, "\rChecking pattern # %d\n", p.pass);
}

} // namespace rz
