// Geometry arithmetic over the drive and logical-unit model.
#pragma once

#include <cstdint>

#include "base/state.h"

namespace rz {

ludef* gldp(State& st, drvdef* d, int16_t lun);
void gldlims(State& st, int16_t lun);
void nextsec(State& st);
uint32_t chs2blk(State& st, uint16_t cyl, uint16_t head, uint16_t sec);
void blk2chs(State& st, uint32_t blk, int16_t* cyl, uint8_t* head, uint8_t* sec);
uint8_t lunits(State& st, int16_t count, char** words);
int lucount(uint8_t set);

} // namespace rz
