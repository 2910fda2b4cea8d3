// The MS-DOS structures that INIT writes for a logical unit (their layouts:
// formats/dos_volume.h): the boot record from the drive and unit records.
#pragma once

#include <cstdint>

#include "config/state.h"
#include "formats/dos_volume.h"
#include "platform/le.h"

namespace rz {

// Sectors of the physical disk in front of the unit, in 16 bits.
uint16_t hiddensecs(const drvdef& d, const ludef& lu);

// Fills the first secsize bytes of buf with the unit's boot record.
void mkboot(uint8_t* buf, uint16_t secsize, const drvdef& d, const ludef& lu);

} // namespace rz
