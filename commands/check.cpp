// The surface checks RDCHK and WRTCHK with their range walks, and
// BADSECTOR.
#include <cstring>

#include "ast/altmove.h"
#include "ast/ast.h"
#include "commands/cmdutil.h"
#include "commands/commands.h"
#include "config/model.h"
#include "hdc/driveops.h"
#include "hdc/taskfile.h"
#include "base/conutil.h"

namespace rz {

namespace {

// The write patterns of passes 1 to 4: 0x6C, then shifted left by one
// bit and right by one and two.
constexpr uint8_t kPatterns[4] = {0x6C, 0xD8, 0x36, 0x1B};

// One walk over the range r, reading or writing every sector in place (no
// redirection to alternates). A failure on a sector not yet listed is
// offered to the AST, reported (a fatal code ends the command) and counted
// in *fails.
void walk(State& st, const Progress& p, const trkrange& r, bool write, int* fails) {
  chs at;
  trkfirst(st, p, r, &at);
  do {
    chkbrk(st);
    uint8_t* buf = st.secbuf.data();
    for (at.sec = 0; at.sec <= st.maxsec; ++at.sec) {
      if (write) st.astdirty = 1;
      uint16_t rc = write ? hdwrite(st, at, buf) : hdread(st, at, buf);
      if (rc != 0 && !astfind(st, at)) {
        int k;
        {
          ConHold report(st); // its lines out in one write
          k = astappend(st, at);
          hderror(st, rc, 1);
        }
        altcopyent(st, k); // after the report, which shows the failed command's registers
        ++*fails;
      }
      buf += st.secsize;
    }
  } while (trknext(st, p, r, &at));
}

} // namespace

void rdrange(State& st, int16_t lun) {
  int fails = 0;
  walk(st, Progress{"RDCHK", lun}, gldlims(st, lun), false, &fails);
}

int wrrange(State& st, int16_t lun) {
  int fails = 0;
  const trkrange r = gldlims(st, lun);
  for (int p = 1; p <= 4; ++p) {
    passmsg(st, Progress{"WRTCHK", lun, p});
    std::memset(st.secbuf.data(), kPatterns[p - 1], st.secbuf.size());
    walk(st, Progress{"WRTCHK", lun, p, true}, r, true, &fails);
    walk(st, Progress{"WRTCHK", lun, p, false}, r, false, &fails);
  }
  return fails == 0;
}

void dordchk(State& st, int16_t count, char** words) {
  uint8_t set = lunitgo(st, count, words, false); // reading changes nothing: no question
  if (set == 0) return;
  for (int16_t u = 0; u < 8; ++u) {
    if (!(set & (1u << u))) continue;
    outf(st, "\nChecking logical drive %d...\n", u);
    rdrange(st, u);
  }
}

void dowrtchk(State& st, int16_t count, char** words) {
  uint8_t set = lunitgo(st, count, words, true);
  if (set == 0) return;
  for (int16_t u = 0; u < 8; ++u) {
    if (!(set & (1u << u))) continue;
    outf(st, "\nChecking logical drive %d...\n", u);
    wrrange(st, u); // the next unit is tested whatever the result
  }
}

void dobad(State& st, int16_t count, char** words) {
  if (!st.astvalid) {
    errf(st, "\aAST not valid\n");
    return;
  }
  chs at;
  if (!getchs(st, count, words, &at)) return;
  astadd(st, at); // silent for a sector already listed
}

} // namespace rz
