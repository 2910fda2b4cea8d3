// Not built yet.
#include "hdc/ilv.h"

#include <cstdlib>

namespace rz {

void mkilv(ilvent* tab, int n, int16_t f) { std::abort(); }
void mkilv(State& st, int16_t f) { std::abort(); }

} // namespace rz
