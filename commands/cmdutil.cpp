#include "commands/cmdutil.h"

#include "commands/commands.h"
#include "config/model.h"
#include "hdc/driveops.h"
#include "base/conutil.h"

namespace rz {

int getchs(State& st, int16_t count, char** words) {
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
  st.curcyl = cyl;
  st.curhead = static_cast<uint8_t>(head);
  st.cursec = static_cast<uint8_t>(sec);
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

void trkfirst(State& st, const Progress& p) {
  st.curcyl = static_cast<int16_t>(st.firstcyl);
  st.curhead = static_cast<uint8_t>(st.firsthead);
  cylmsg(st, p);
}

bool trknext(State& st, const Progress& p) {
  if (st.curcyl >= st.lastcyl && st.curhead >= st.lasthead) return false;
  if (++st.curhead > st.curdrv->maxhead) {
    st.curhead = 0;
    ++st.curcyl;
    cylmsg(st, p);
  }
  return true;
}

} // namespace rz
