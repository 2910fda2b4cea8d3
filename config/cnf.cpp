// Not built yet.
#include "config/cnf.h"

#include <cstdlib>

namespace rz {

void rdcnf(State& st) { std::abort(); }

} // namespace rz
