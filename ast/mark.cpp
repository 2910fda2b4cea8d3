// Not built yet.
#include "ast/mark.h"

#include <cstdlib>

namespace rz {

int astsave(State& st) { std::abort(); }
int markbad(State& st) { std::abort(); }
int marktrk(State& st) { std::abort(); }
int16_t ilvmeas(State& st) { std::abort(); }
ilvent* ilvslot(State& st) { std::abort(); }

} // namespace rz
