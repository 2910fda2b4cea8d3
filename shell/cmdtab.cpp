// The command table, dispatch by abbreviation, and HELP.
#include "commands/commands.h"
#include "base/conutil.h"
#include "shell/shell.h"

namespace rz {

// Order matters where patterns share a beginning: C is CLEARAST because
// CHANGE needs CH and comes first.
const cmdent cmdtab[] = {
    {"Badsector", dobad}, {"CHange", dochange}, {"Clearast", doclear}, {"DIsplay", dodisplay},
    {"DRive", dodrive},   {"DUmp", dodump},     {"Exit", doexit},      {"FOrmat", doformat},
    {"Help", dohelp},     {"INit", doinit},     {"SKew", doskew},      {"Wrtchk", dowrtchk},
    {"Rdchk", dordchk},   {"", nullptr},
};

const char* const helptext[] = {
    "\nCommands:\n\n",
    "BADSECTOR t h s\t\tAdd indicated sector to AST\n",
    "CHANGE\t\t\tChange removable disk cartridge\n",
    "CLEARAST\t\tClear AST\n",
    "DISPLAY\t\t\tDisplay current parameters, bad sector list\n",
    "DRIVE n\t\t\tSelect drive n for subsequent operations\n",
    "DUMP t h s\t\tDump disk sector in hex\n",
    "FORMAT lunit\t\tFormat logical disk(s)\n",
    "INIT lunit\t\tInitialize logical disk(s) for MS-DOS\n",
    "SKEW n\t\t\tSet system area skew value\n",
    "RDCHK lunit\t\tRead only test for bad sectors of logical disk(s)\n",
    "WRTCHK lunit\t\tWrite/read test for bad sectors\n",
    "HELP\t\t\tDisplay this message\n",
    "EXIT\t\t\tExit from this program\n",
    "\n",
    "    lunit represents one or more logical unit numbers and may be specified\n",
    "    by listing the desired units separated by spaces.  ALL will cause all\n",
    "    logical units to be processed.\n",
    "",
};

const cmdent* cmdfind(const char* word) {
  for (const cmdent* e = cmdtab; *e->name; ++e)
    if (abbrev(e->name, word)) return e;
  return nullptr;
}

void docmd(State& st, int16_t count, char** words) {
  if (count < 1) return;
  if (const cmdent* e = cmdfind(words[0]))
    e->fn(st, int16_t(count - 1), words + 1);
  else
    cmderr(st);
}

void cmderr(State& st) { errf(st, "\aCommand error\n"); }

void dohelp(State& st, int16_t, char**) {
  for (const char* const* t = helptext; **t; ++t) outf(st, "%s", *t);
}

} // namespace rz
