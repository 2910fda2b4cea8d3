// Measuring a track's interleave from the sector IDs passing the heads.
#include "ast/ast.h"
#include "ast/mark.h"
#include "hdc/driveops.h"

namespace rz {

int16_t ilvmeas(State& st) {
  ilvrun run;
  for (int16_t i = 0; i + 1 < st.maxsec; ++i) {
    st.cursec = uint8_t(i);
    if (astfind(st)) continue;
    st.cursec = uint8_t(i + 1);
    if (astfind(st)) continue;
    int16_t d = ilvdist(st, i, i + 1);
    // A failed reading has scanned the heads round to just before sector
    // i, so the pair reads at once when taken again. Without this, every
    // pair after the first would fail on a track of interleave 16.
    if (d <= 0) d = ilvdist(st, i, i + 1);
    if (d <= 0) continue;
    if (run.take(d)) return d;
  }
  return -1;
}

} // namespace rz
