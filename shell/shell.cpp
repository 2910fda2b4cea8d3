// Not built yet.
#include "shell/shell.h"

#include <cstdlib>

namespace rz {

int run(State& st) { std::abort(); }
void docmd(State& st, int16_t count, char** words) { std::abort(); }
void cmderr(State& st) { std::abort(); }
[[noreturn]] void cmdabort(State& st, const char* message) { std::abort(); }
void chkbrk(State& st) { std::abort(); }
void dohelp(State& st, int16_t count, char** words) { std::abort(); }
[[noreturn]] void doexit(State& st, int16_t count, char** words) { std::abort(); }
const cmdent cmdtab[] = {{"", nullptr}};

} // namespace rz
