// Not built yet.
#include "shell/conutil.h"

#include <cstdlib>

namespace rz {

void brkpoll(State& st) { std::abort(); }
void outf(State& st, const char* fmt, ...) { std::abort(); }
void errf(State& st, const char* fmt, ...) { std::abort(); }
void outch(State& st, char c) { std::abort(); }
char* getline(State& st, char* buf, uint16_t n) { std::abort(); }
bool ateof(State& st) { std::abort(); }
const char* prompt(State& st, const char* question, uint16_t len, const char* dflt) { std::abort(); }
int yesno(State& st, const char* question) { std::abort(); }
int confirm(State& st) { std::abort(); }
int gethex(State& st, uint16_t* place) { std::abort(); }
int getdec(State& st, int16_t* place) { std::abort(); }
uint16_t decval(const char* text, int16_t* place) { std::abort(); }
uint16_t hexval(const char* text, uint16_t* place) { std::abort(); }
int abbrev(const char* pattern, const char* word) { std::abort(); }
int inrange(int16_t v, int16_t lo, int16_t hi) { std::abort(); }
char* upcase(char* text) { std::abort(); }
int16_t gcd(int16_t a, int16_t b) { std::abort(); }
const char* skipws(const char* text) { std::abort(); }
int16_t wordval(const char* word) { std::abort(); }
[[noreturn]] void nomem(State& st) { std::abort(); }
void clrscr(State& st) { std::abort(); }
uint16_t dosdate(State& st) { std::abort(); }
uint16_t dostime(State& st) { std::abort(); }

} // namespace rz
