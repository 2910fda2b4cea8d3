#include "commands/cmdutil.h"

#include "commands/commands.h"
#include "config/model.h"
#include "hdc/driveops.h"
#include "base/conutil.h"

namespace rz {

int getchs(State& st, int16_t count, char** words, chs* at) {
  if (count < 3) {
    errf(st, "\aToo few parameters\n");
    return 0;
  }
  int16_t cyl = wordval(words[0]);
  int16_t head = wordval(words[1]);
  int16_t sec = wordval(words[2]);
  // Checked as converted, before narrowing: head 256 must not pass as 0.
  if (!inrange(cyl, 0, st.curdrv->maxcyl)) {
    errf(st, "\aBad cylinder address\n");
    return 0;
  }
  if (!inrange(head, 0, st.curdrv->maxhead)) {
    errf(st, "\aBad head number\n");
    return 0;
  }
  if (!inrange(sec, 0, st.maxsec)) {
    errf(st, "\aBad sector number\n");
    return 0;
  }
  *at = chs{cyl, static_cast<uint8_t>(head), static_cast<uint8_t>(sec)};
  return 1;
}

uint8_t lunitgo(State& st, int16_t count, char** words, bool ask) {
  uint8_t set = lunits(st, count, words);
  if (set == 0) return 0;
  // Every selected unit counts, so the question is always asked.
  if (ask && lucount(set) > 0 && !confirm(st)) return 0;
  if (!unitrestore(st, 1)) return 0;
  return set;
}

void trkfirst(State& st, const Progress& p, const trkrange& r, chs* at) {
  at->cyl = static_cast<int16_t>(r.firstcyl);
  at->head = static_cast<uint8_t>(r.firsthead);
  cylmsg(st, p, r, at->cyl);
}

bool trknext(State& st, const Progress& p, const trkrange& r, chs* at) {
  if (at->cyl >= r.lastcyl && at->head >= r.lasthead) return false;
  if (++at->head > st.curdrv->maxhead) {
    at->head = 0;
    ++at->cyl;
    cylmsg(st, p, r, at->cyl);
  }
  return true;
}

} // namespace rz
