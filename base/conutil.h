// Console dialogue helpers shared by every dialogue of the program.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/state.h"

namespace rz {

// Every console call is a "system call": a pending Ctrl-Break is taken
// there (onbreak reinstalls itself and unwinds with code 1).
void brkpoll(State& st);
// The two services for long-running handlers: the poll they make once a
// track, and the report that ends the command and returns to the prompt.
void chkbrk(State& st);
[[noreturn]] void cmdabort(State& st, const char* message);

// Formatted output to standard output and standard error.
void outf(State& st, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void errf(State& st, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The same as errf with text made already.
void errs(State& st, std::string_view text);
void outch(State& st, char c);
// While one lives, the console may keep what is written and put it out in
// one go when the last ends (Console::hold): for a report of several
// messages on both streams.
class ConHold {
 public:
  explicit ConHold(State& st);
  ~ConHold();
  ConHold(const ConHold&) = delete;
  ConHold& operator=(const ConHold&) = delete;

 private:
  State& st_;
};

// Reads a line into buf (at most n - 1 characters, the rest of a longer
// line discarded); the first non-blank character, or nullptr for an empty
// line or the end of input.
char* getline(State& st, char* buf, uint16_t n);
// True once standard input has ended.
bool ateof(State& st);

const char* prompt(State& st, const char* question, uint16_t len, const char* dflt);
int yesno(State& st, const char* question);
int confirm(State& st);
int gethex(State& st, uint16_t* place);
int getdec(State& st, int16_t* place);

uint16_t decval(const char* text, int16_t* place);
uint16_t hexval(const char* text, uint16_t* place);
int abbrev(const char* pattern, const char* word);
int inrange(int16_t v, int16_t lo, int16_t hi);
char* upcase(char* text);
int16_t gcd(int16_t a, int16_t b);
const char* skipws(const char* text);
// A command word's number as the standard text-to-integer conversion reads it.
int16_t wordval(const char* word);

// Out of memory: "\aInsufficient memory\n" and exit status 2.
[[noreturn]] void nomem(State& st);

void clrscr(State& st);
uint16_t dosdate(State& st);
uint16_t dostime(State& st);

} // namespace rz
