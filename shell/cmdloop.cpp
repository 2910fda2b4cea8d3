// The command loop: read a line, split it, dispatch.
#include "platform/brk.h"
#include "base/conutil.h"
#include "base/script.h"
#include "shell/shell.h"
#include "base/unwind.h"

namespace rz {
namespace {

bool isdelim(char c) { return c == ' ' || c == '\t'; }

// "Cmd: " until a line with a word comes. At the end of input the program
// ends as EXIT ends it, so that a script without EXIT loses nothing.
char* readcmd(State& st, char* line, uint16_t n) {
  for (;;) {
    outf(st, "Cmd: ");
    if (char* text = getline(st, line, n)) return text;
    if (ateof(st)) {
      outf(st, "\n");
      doexit(st, 0, nullptr);
    }
  }
}

} // namespace

int splitwords(char* line, char** words) {
  int n = 0;
  char* p = line;
  while (n < kMaxWords) {
    while (isdelim(*p)) ++p;
    if (*p == '\0') break;
    words[n++] = p;
    while (*p && !isdelim(*p)) ++p;
    if (*p == '\0') break;
    *p++ = '\0';
  }
  return n;
}

void cmdloop(State& st) {
  char line[128];
  char* words[kMaxWords];
  for (;;) {
    // The recovery point of this cycle: an unwind from anywhere inside
    // it, a break or a fatal error, begins the next cycle.
    try {
      if (st.brk) st.brk->arm();
      outf(st, "\n");
      char* text = readcmd(st, line, sizeof line);
      upcase(text);
      int n = splitwords(text, words);
      if (n > 0) docmd(st, int16_t(n), words);
    } catch (const Unwind&) {
      // Stopped by --strict: the session ends as at the end of its input.
      if (scriptstopped(st)) doexit(st, 0, nullptr);
    }
  }
}

} // namespace rz
