// Start-up, the command loop and its recovery point.
#pragma once

#include <cstdint>

#include "commands/state.h"

namespace rz {

// A command handler: the words after the command's own, count of them.
using cmdfn = void (*)(State& st, int16_t count, char** words);

// One command of cmdtab.
struct cmdent {
  const char* name; // pattern: capitals must be typed, lower case may follow
  cmdfn fn;
};

// Every command in the order abbreviations are tried; ended by an empty name.
extern const cmdent cmdtab[];
// The help text, one piece after the other, ended by an empty text.
extern const char* const helptext[];

// The exit status of a session that ended as EXIT ends it, but in which
// an image file failed on the host.
constexpr int kExitHostFail = 3;

// Start-up, set-up and the command loop; gives the exit status.
int run(State& st);
// The command loop alone (no banner, no set-up); leaves only by
// ProgramEnd, from EXIT or the end of input.
void cmdloop(State& st);
constexpr int kMaxWords = 10; // the rest of a longer line is ignored
// Splits a command line in place into at most kMaxWords words; blanks and
// tabs in a row make no empty words. Gives the number of words.
int splitwords(char* line, char** words);

// The first entry of cmdtab that the word abbreviates, or nullptr.
const cmdent* cmdfind(const char* word);
// Runs the command that words[0] abbreviates; Command error when none.
void docmd(State& st, int16_t count, char** words);
// "Command error" on standard error, for a line no command takes.
void cmderr(State& st);
// HELP: writes helptext.
void dohelp(State& st, int16_t count, char** words);
// EXIT: saves a valid table, puts back the break state, ends the program.
[[noreturn]] void doexit(State& st, int16_t count, char** words);

} // namespace rz
