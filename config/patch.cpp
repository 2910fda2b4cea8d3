// Not built yet.
#include "config/patch.h"

#include <cstdlib>

namespace rz {

void upddrv(State& st) { std::abort(); }
int patchfile(State& st, const char* question, const char* dflt, uint32_t offset, const uint8_t* block, uint16_t len) { std::abort(); }

} // namespace rz
