// The disk command handlers and the range loops they share.
#pragma once

#include <cstdint>

#include "commands/state.h"

namespace rz {

void dodrive(State& st, int16_t count, char** words);
void doskew(State& st, int16_t count, char** words);
void dochange(State& st, int16_t count, char** words);
void dodisplay(State& st, int16_t count, char** words);
void dodump(State& st, int16_t count, char** words);
void doformat(State& st, int16_t count, char** words);
void doclear(State& st, int16_t count, char** words);
void dordchk(State& st, int16_t count, char** words);
void dowrtchk(State& st, int16_t count, char** words);
void dobad(State& st, int16_t count, char** words);
void doinit(State& st, int16_t count, char** words);

int fmtrange(State& st, int16_t lun);
int astclear(State& st);
void rdrange(State& st, int16_t lun);
int wrrange(State& st, int16_t lun);
int wrboot(State& st, drvdef* d, ludef* lu);
void wrfat(State& st, chs& at, int16_t fatblks, uint8_t mtype);
void wrdir(State& st, chs& at, int16_t dirblks, const char* label);

} // namespace rz
