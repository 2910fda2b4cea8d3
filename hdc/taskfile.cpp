// Not built yet.
#include "hdc/taskfile.h"

#include <cstdlib>

namespace rz {

int hdload(State& st) { std::abort(); }
uint8_t hdbusy(State& st, bool* timedout) { std::abort(); }
uint8_t hdwait(State& st, bool* timedout) { std::abort(); }
int hdseekwait(State& st) { std::abort(); }
void hdstat(State& st) { std::abort(); }
void hderror(State& st, int16_t abort) { std::abort(); }
const char* hdname(uint16_t code) { std::abort(); }

} // namespace rz
