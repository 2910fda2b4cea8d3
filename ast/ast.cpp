// Not built yet.
#include "ast/ast.h"

#include <cstdlib>

namespace rz {

int astfind(State& st) { std::abort(); }
int astsys(State& st) { std::abort(); }
void astadd(State& st) { std::abort(); }
void astsort(State& st) { std::abort(); }
int16_t astcmp(const astent& a, const astent& b) { std::abort(); }
void astdeltrk(State& st) { std::abort(); }
int rdsec0(State& st, uint8_t* buf) { std::abort(); }
int astread(State& st) { std::abort(); }
int astwrite(State& st) { std::abort(); }
uint16_t wrsec(State& st) { std::abort(); }

} // namespace rz
