// Writing the chosen parameters into the driver and power-down files.
#pragma once

#include <cstdint>

#include "config/state.h"

namespace rz {

void upddrv(State& st);
int patchfile(State& st, const char* question, const char* dflt, uint32_t offset,
              const uint8_t* block, uint16_t len);

} // namespace rz
