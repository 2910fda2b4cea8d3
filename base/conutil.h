// Console dialogue helpers shared by every dialogue of the program.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/state.h"

namespace rz {

// Every console call is a "system call": a pending Ctrl-Break is taken
// there (onbreak reinstalls itself and unwinds with code 1).
void brkpoll(BaseState& st);
// The two services for long-running handlers: the poll they make once a
// track, and the report that ends the command and returns to the prompt.
void chkbrk(BaseState& st);
// Writes message (after the bell) on standard error and unwinds with code 2.
[[noreturn]] void cmdabort(BaseState& st, const char* message);

// Formatted output to standard output and standard error.
void outf(BaseState& st, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Not held up by a stop under --strict: an error report is written whole.
void errf(BaseState& st, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The same as outf and errf with text made already.
void outs(BaseState& st, std::string_view text);
void errs(BaseState& st, std::string_view text);
// One character to standard output.
void outch(BaseState& st, char c);
// While one lives, the console may keep what is written and put it out in
// one go when the last ends (Console::hold): for a report of several
// messages on both streams.
class ConHold {
 public:
  // Asks st's console to hold; the destructor releases.
  explicit ConHold(BaseState& st);
  ~ConHold();
  ConHold(const ConHold&) = delete;
  ConHold& operator=(const ConHold&) = delete;

 private:
  BaseState& st_;
};

// Reads a line into buf (at most n - 1 characters, the rest of a longer
// line discarded); the first non-blank character, or nullptr for an empty
// line or the end of input.
char* getline(BaseState& st, char* buf, uint16_t n);
// True once standard input has ended.
bool ateof(BaseState& st);

// Writes "question [dflt]: " and reads an answer of at most len characters
// into st.ansbuf: the answer without leading blanks, or dflt on an empty line.
const char* prompt(BaseState& st, const char* question, uint16_t len, const char* dflt);
// Asks with the default NO: 1 when the answer abbreviates YES, else 0.
int yesno(BaseState& st, const char* question);
// yesno "Are you sure (YES/NO)".
int confirm(BaseState& st);
// Reads a hexadecimal number into *place: 1, 0 for an empty line, -1 when
// the line does not begin with a hexadecimal digit.
int gethex(BaseState& st, uint16_t* place);
// As gethex for a decimal number with an optional sign.
int getdec(BaseState& st, int16_t* place);

// An optional sign and decimal digits at the start of text into *place
// (wrapping at 16 bits); the characters read, 0 when none.
uint16_t decval(const char* text, int16_t* place);
// The hexadecimal digits at the start of text into *place; how many.
uint16_t hexval(const char* text, uint16_t* place);
// 1 when the upper-case word abbreviates pattern (its capitals in full,
// then any start of what follows), else 0; a null word is empty.
int abbrev(const char* pattern, const char* word);
// 1 when lo <= v <= hi, else 0.
int inrange(int16_t v, int16_t lo, int16_t hi);
// Makes text's letters upper case in place; text.
char* upcase(char* text);
// Greatest common divisor, by Euclid; b is never 0 (a is then returned).
int16_t gcd(int16_t a, int16_t b);
// The first character of text that is no blank or tab.
const char* skipws(const char* text);
// A command word's number as the standard text-to-integer conversion reads it.
int16_t wordval(const char* word);

// Out of memory: "\aInsufficient memory\n" and exit status 2.
[[noreturn]] void nomem(BaseState& st);

// Clears the screen of a terminal; a file or pipe gets nothing.
void clrscr(BaseState& st);
// The clock's date packed as MS-DOS writes it, the year held to 1980..2107.
uint16_t dosdate(BaseState& st);
// The clock's time packed as MS-DOS writes it (seconds in steps of 2).
uint16_t dostime(BaseState& st);

} // namespace rz
