// Start-up, the command loop and its recovery point.
#pragma once

#include <cstdint>

#include "commands/state.h"

namespace rz {

using cmdfn = void (*)(State& st, int16_t count, char** words);

struct cmdent {
  const char* name; // pattern: capitals must be typed, lower case may follow
  cmdfn fn;
};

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
// Splits a command line in place into at most kMaxWords words; blanks and
// tabs in a row make no empty words. Gives the number of words.
constexpr int kMaxWords = 10;
int splitwords(char* line, char** words);

// The first entry of cmdtab that the word abbreviates, or nullptr.
const cmdent* cmdfind(const char* word);
void docmd(State& st, int16_t count, char** words);
void cmderr(State& st);
void dohelp(State& st, int16_t count, char** words);
[[noreturn]] void doexit(State& st, int16_t count, char** words);

} // namespace rz
