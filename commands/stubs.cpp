// Not built yet.
#include "commands/commands.h"

#include <cstdlib>

namespace rz {

void dodrive(State& st, int16_t count, char** words) { std::abort(); }
void doskew(State& st, int16_t count, char** words) { std::abort(); }
void dochange(State& st, int16_t count, char** words) { std::abort(); }
void dodisplay(State& st, int16_t count, char** words) { std::abort(); }
void dodump(State& st, int16_t count, char** words) { std::abort(); }
void doformat(State& st, int16_t count, char** words) { std::abort(); }
void doclear(State& st, int16_t count, char** words) { std::abort(); }
void dordchk(State& st, int16_t count, char** words) { std::abort(); }
void dowrtchk(State& st, int16_t count, char** words) { std::abort(); }
void dobad(State& st, int16_t count, char** words) { std::abort(); }
void doinit(State& st, int16_t count, char** words) { std::abort(); }
int fmtrange(State& st, int16_t lun) { std::abort(); }
int astclear(State& st) { std::abort(); }
void rdrange(State& st, int16_t lun) { std::abort(); }
int wrrange(State& st, int16_t lun) { std::abort(); }
void cylmsg(State& st) { std::abort(); }
int wrboot(State& st, drvdef* d, ludef* lu) { std::abort(); }
void wrfat(State& st, int16_t fatblks, uint8_t mtype) { std::abort(); }
void wrdir(State& st, int16_t dirblks, const char* label) { std::abort(); }

} // namespace rz
