// The disk command handlers and the range loops they share.
#pragma once

#include <cstdint>

#include "commands/state.h"

namespace rz {

// The handlers of the command table; count and words are the words after
// the command's.
// DRIVE n: makes unit n current and reads its table; alone, shows it.
void dodrive(State& st, int16_t count, char** words);
// SKEW n: the interleave factor of later FORMATs; alone, shows it.
void doskew(State& st, int16_t count, char** words);
// CHANGE: asks for a new cartridge in the current unit and reads its table.
void dochange(State& st, int16_t count, char** words);
// DISPLAY: the drive definition, its units and the table in memory.
void dodisplay(State& st, int16_t count, char** words);
// DUMP t h s: one physical sector in hexadecimal.
void dodump(State& st, int16_t count, char** words);
// FORMAT lunit: formats the units' tracks, dropping their table entries.
void doformat(State& st, int16_t count, char** words);
// CLEARAST: formats and checks the alternate area and saves an empty table.
void doclear(State& st, int16_t count, char** words);
// RDCHK lunit: reads every sector of the units, listing those that fail.
void dordchk(State& st, int16_t count, char** words);
// WRTCHK lunit: writes and reads four patterns, listing the failures.
void dowrtchk(State& st, int16_t count, char** words);
// BADSECTOR t h s: lists one sector in the table.
void dobad(State& st, int16_t count, char** words);
// INIT lunit: an MS-DOS boot record, FATs and labelled root directory.
void doinit(State& st, int16_t count, char** words);

// Formats the tracks of unit lun (-1: the alternate area); 1, or 0 after
// a format error (reported).
int fmtrange(State& st, int16_t lun);
// Formats and checks the alternate area, then saves and reads back an
// empty table; 1 when it is valid.
int astclear(State& st);
// The read check of unit lun (-1: the alternate area).
void rdrange(State& st, int16_t lun);
// The write check of unit lun (-1: the alternate area); 1 when no sector
// failed.
int wrrange(State& st, int16_t lun);
// Writes the boot record of unit lu of drive d; 1, or 0 (reported).
int wrboot(State& st, drvdef* d, ludef* lu);
// Writes one FAT copy of fatblks blocks from at on, leaving at after it;
// a failed write ends the command.
void wrfat(State& st, chs& at, int16_t fatblks, uint8_t mtype);
// Writes the root directory of dirblks blocks with its volume label from
// at on, leaving at after it; a failed write ends the command.
void wrdir(State& st, chs& at, int16_t dirblks, const char* label);

} // namespace rz
