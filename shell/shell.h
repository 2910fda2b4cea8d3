// Start-up, the command loop and its recovery point.
#pragma once

#include <cstdint>

#include "config/state.h"

namespace rz {

using cmdfn = void (*)(State& st, int16_t count, char** words);

struct cmdent {
  const char* name; // pattern: capitals must be typed, lower case may follow
  cmdfn fn;
};

extern const cmdent cmdtab[];

// Start-up, set-up and the command loop; gives the exit status.
int run(State& st);
void docmd(State& st, int16_t count, char** words);
void cmderr(State& st);
[[noreturn]] void cmdabort(State& st, const char* message);
void chkbrk(State& st);
void dohelp(State& st, int16_t count, char** words);
[[noreturn]] void doexit(State& st, int16_t count, char** words);

} // namespace rz
