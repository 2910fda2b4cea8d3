// The set-up dialogue between the banner and the first prompt.
#pragma once

#include "commands/state.h"

namespace rz {

void setup(State& st);
void askbase(State& st);
void selmenu(State& st, int unit);
void freeunused(State& st);
void allocbufs(State& st);

} // namespace rz
