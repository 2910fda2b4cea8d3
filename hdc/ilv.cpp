// The program's interleave table, laid out by formats/interleave.h.
#include "hdc/ilv.h"

namespace rz {

void mkilv(HdcState& st, int16_t f) {
  int n = st.maxsec + 1;
  if (n > kIlvMax) n = kIlvMax;
  mkilv(st.ilvtab, n, f);
}

} // namespace rz
