// Not built yet.
#include "config/setup.h"

#include <cstdlib>

namespace rz {

void setup(State& st) { std::abort(); }
void askbase(State& st) { std::abort(); }
void selmenu(State& st, int unit) { std::abort(); }
void freeunused(State& st) { std::abort(); }
void allocbufs(State& st) { std::abort(); }

} // namespace rz
