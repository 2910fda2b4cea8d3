// INIT: a boot record, two FAT copies and a labelled root directory for
// each chosen logical unit. Every sector goes through wrsec, so a listed
// sector lands in its alternate.
#include <cstring>

#include "ast/ast.h"
#include "commands/cmdutil.h"
#include "commands/commands.h"
#include "commands/dosvol.h"
#include "config/model.h"
#include "hdc/driveops.h"
#include "base/conutil.h"

namespace rz {

int wrboot(State& st, drvdef* d, ludef* lu) {
  std::memset(st.secbuf.data(), 0, st.secbuf.size());
  mkboot(st.secbuf.data(), st.secsize, *d, *lu);
  return wrsec(st, chs{lu->scyl, lu->shead, 0}, st.secbuf.data()) == 0;
}

void wrfat(State& st, chs& at, int16_t fatblks, uint8_t mtype) {
  static const char kMsg[] = "Error initializing File Allocation Table\n";
  uint8_t* buf = st.secbuf.data();
  mkfat0(buf, st.secsize, mtype);
  if (wrsec(st, at, buf) != 0) cmdabort(st, kMsg);
  std::memset(buf, 0, 3); // the rest of the copy is zero sectors
  nextsec(st, at);
  for (int16_t i = 1; i < fatblks; ++i) {
    if (wrsec(st, at, buf) != 0) cmdabort(st, kMsg);
    nextsec(st, at);
  }
}

void wrdir(State& st, chs& at, int16_t dirblks, const char* label) {
  uint8_t* buf = st.secbuf.data();
  std::memset(buf, 0, st.secsize);
  mklabel(buf, label, dostime(st), dosdate(st));
  for (int16_t i = 0; i < dirblks; ++i) {
    if (wrsec(st, at, buf) != 0) cmdabort(st, "Error initializing Directory area\n");
    std::memset(buf, 0, st.secsize);
    nextsec(st, at);
  }
}

void doinit(State& st, int16_t count, char** words) {
  uint8_t set = lunitgo(st, count, words, true);
  if (set == 0) return;
  for (int16_t u = 0; u < 8; ++u) {
    if (!(set & (1u << u))) continue;
    ludef* lu = gldp(st, st.curdrv, u);
    if (!wrboot(st, st.curdrv, lu)) {
      errf(st, "\aCan't write boot record\n");
      return;
    }
    chs at{lu->scyl, lu->shead, 1};
    wrfat(st, at, lu->fatblks, lu->mtype);
    wrfat(st, at, lu->fatblks, lu->mtype);
    outf(st, "Volume name for logical unit %d ", u);
    const char* name = prompt(st, "", kLabelLen, "NO_NAME");
    wrdir(st, at, lu->dirblks, name);
  }
}

} // namespace rz
