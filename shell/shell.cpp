// Start-up: the banner, set-up, then the command loop.
#include <new>

#include "shell/setup.h"
#include "base/conutil.h"
#include "base/notes.h"
#include "base/script.h"
#include "shell/shell.h"
#include "base/unwind.h"

namespace rz {
namespace {

constexpr const char* prodname = "      "; // six blanks: no product name
constexpr const char* notice = "rivuzaz: hard disk preparation for MS-DOS - format, surface check, bad sectors";
constexpr const char* version = "3.4  (11/13/85)";

void banner(State& st) {
  outf(st, "\n%s Hard Disk Utility Program Version %s\n", prodname, version);
  outf(st, "%s\n\n", notice);
  outf(st, "Program configuration:\n");
  outf(st, "            \n"); // the machine-class line: twelve blanks
  outf(st, "\t%s version %s Operating System\n", "MS-DOS", "All");
  outf(st, "\t%s %s\n\n", prodname, "   KVX Hard Disk System");
}

void startup(State& st) {
  // Until the command loop runs, an unwind ends the program.
  try {
    clrscr(st);
    banner(st);
    setup(st);
  } catch (const Unwind&) {
    throw ProgramEnd{2};
  }
}

} // namespace

int run(State& st) {
  try {
    try {
      startup(st);
      cmdloop(st);
    } catch (const std::bad_alloc&) {
      nomem(st);
    }
  } catch (const ProgramEnd& end) {
    shownotes(st); // a set-up that ends early still tells what it held
    return scriptstatus(st, end.status);
  }
  return 2; // not reached: the loop ends only by ProgramEnd
}

} // namespace rz
