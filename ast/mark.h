// Saving the AST: marking its sectors bad in their tracks first.
#pragma once

#include <cstdint>

#include "config/state.h"

namespace rz {

int astsave(State& st);
int markbad(State& st);
int marktrk(State& st);
int16_t ilvmeas(State& st);
ilvent* ilvslot(State& st);

} // namespace rz
