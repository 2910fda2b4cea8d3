// Not built yet.
#include "config/model.h"

#include <cstdlib>

namespace rz {

ludef* gldp(State& st, drvdef* d, int16_t lun) { std::abort(); }
void gldlims(State& st, int16_t lun) { std::abort(); }
void nextsec(State& st) { std::abort(); }
uint32_t chs2blk(State& st, uint16_t cyl, uint16_t head, uint16_t sec) { std::abort(); }
void blk2chs(State& st, uint32_t blk, int16_t* cyl, uint8_t* head, uint8_t* sec) { std::abort(); }
uint8_t lunits(State& st, int16_t count, char** words) { std::abort(); }
int lucount(uint8_t set) { std::abort(); }

} // namespace rz
