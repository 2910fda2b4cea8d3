// Not built yet.
#include "hdc/driveops.h"

#include <cstdlib>

namespace rz {

int hdtest(State& st) { std::abort(); }
uint16_t hdrestore(State& st) { std::abort(); }
uint16_t hdfmttrk(State& st) { std::abort(); }
uint16_t hdwrite(State& st) { std::abort(); }
uint16_t hdread(State& st) { std::abort(); }
int scanid(State& st, uint8_t wanted, int16_t* count) { std::abort(); }
int16_t ilvdist(State& st, int16_t a, int16_t b) { std::abort(); }
int hdready(State& st) { std::abort(); }
int hdwprot(State& st) { std::abort(); }
void wpcheck(State& st) { std::abort(); }
int unitrestore(State& st, int16_t report) { std::abort(); }

} // namespace rz
