// DISPLAY: the current unit's drive definition, its logical units, the
// format parameters and the AST in memory. Touches no disk.
#include "commands/commands.h"
#include "commands/dosvol.h"
#include "config/model.h"
#include "base/conutil.h"

namespace rz {

namespace {

void showdrive(State& st) {
  const drvdef& d = *st.curdrv;
  outf(st, "** Drive parameters **\n");
  outf(st, "\tName:\t\t\t\t%s\n", d.dname);
  outf(st, "\tI/O address:\t\t\t%x hex\n", st.hpbase);
  outf(st, "\tNumber of drives:\t\t%d\n", st.maxunit + 1);
  outf(st, "\tNumber of cylinders:\t\t%d\n", d.maxcyl + 1);
  outf(st, "\tNumber of heads:\t\t%d\n", d.maxhead + 1);
  outf(st, "\tStep rate code:\t\t\t%02x hex\n", static_cast<uint16_t>(d.steprate));
  outf(st, "\tWrite precompensation cylinder:\t%d\n", d.wpccyl);
  outf(st, "\tLanding zone cylinder:\t\t%d\n", d.lzcyl);
  outf(st, "\tTracks reserved for alternate sectors:\t%d\n", d.alttrks);
}

void showunit(State& st, int16_t i, const ludef& lu) {
  // Directory entries and the free block count are 16-bit figures; the
  // block count is taken unsigned before it is widened to bytes.
  int16_t entries = static_cast<int16_t>((st.secsize / 32) * lu.dirblks);
  uint16_t freeblks = static_cast<uint16_t>(lu.nblks - 2 * lu.fatblks - lu.dirblks - 1);
  int32_t freebytes = static_cast<int32_t>(static_cast<uint32_t>(freeblks) * st.secsize);
  outf(st, "    Logical drive %d\n", i);
  outf(st, "\tStarting cylinder:\t\t%d\n", lu.scyl);
  outf(st, "\tStarting head:\t\t\t%d\n", lu.shead);
  outf(st, "\tMedia descriptor byte:\t\t%02x hex\n", mediabyte(lu.mtype));
  outf(st, "\tBlocks per allocation unit:\t%d\n", lu.clsize);
  outf(st, "\tFile Allocation Table size:\t%d blocks\n", lu.fatblks);
  outf(st, "\tRoot directory size:\t\t%d blocks (%d directory entries)\n", lu.dirblks, entries);
  outf(st, "\tTotal blocks:\t\t\t%u\n", lu.nblks);
  outf(st, "\tFree bytes:\t\t\t%ld\n", static_cast<long>(freebytes));
}

void showast(State& st) {
  if (!st.astvalid) {
    outf(st, "AST is not valid\n");
    const astrefusal& r = st.astrefused;
    if (r.entry)
      errf(st, "\aEntry %d of the AST in block 0 (Cyl %d, Head %d, Sector %d) %s\n", r.entry, r.at.cyl, r.at.head,
           r.at.sec, r.inalt ? "lies in the alternate area" : "is not a sector of this drive");
    return;
  }
  if (st.astcnt == 0) {
    outf(st, "AST is empty\n");
    return;
  }
  outf(st, "Alternate Sector Table:\n\n");
  outf(st, "Entry\tCyl\tHead\tSector\n");
  outf(st, "-----\t---\t----\t------\n");
  for (int i = 0; i < st.astcnt && i < static_cast<int>(st.astab.size()); ++i) {
    const astent& e = st.astab[i];
    outf(st, "%d\t%d\t%d\t%d\n", i + 1, e.cyl, e.head, e.sec);
  }
}

} // namespace

void dodisplay(State& st, int16_t, char**) {
  showdrive(st);
  outf(st, "\n** Logical drive definitions **\n");
  for (int16_t i = 0; i <= st.curdrv->maxlun; ++i) showunit(st, i, *gldp(st, st.curdrv, i));
  outf(st, "\n** Format parameters **\n");
  outf(st, "\tUnit:\t\t\t\t%d\n", st.curunit);
  outf(st, "\tSector Size:\t\t\t%d\n", st.secsize);
  outf(st, "\tSkew Factor:\t\t\t%d\n\n", st.skew);
  showast(st);
}

} // namespace rz
