// The set-up dialogue: from the banner to the first "Cmd: " prompt.
#include "shell/setup.h"

#include <algorithm>
#include <new>

#include "ast/ast.h"
#include "config/cnf.h"
#include "shell/patch.h"
#include "hdc/driveops.h"
#include "platform/brk.h"
#include "base/conutil.h"
#include "base/notes.h"
#include "base/script.h"
#include "shell/shell.h"
#include "base/unwind.h"

namespace rz {

namespace {

constexpr uint16_t kDefaultBase = 0x300;
constexpr int16_t kMaxDrives = 2;

// Standard input has ended where only an answer can go on: asking again
// would never end.
[[noreturn]] void endofinput(State& st) {
  errf(st, "\aEnd of input\n");
  throw ProgramEnd{2};
}

uint16_t askhex(State& st) {
  for (;;) {
    outf(st, "Hexadecimal base address of controller I/O ports [%x]: ", kDefaultBase);
    uint16_t v = 0;
    int r = gethex(st, &v);
    if (r == 0) return kDefaultBase;
    if (r > 0 && (v & 0xF) == 0) return v;
    errf(st, "\aMust be a multiple of 10 hex (0, 10, 20, etc.)\n");
  }
}

int16_t askdrives(State& st) {
  for (;;) {
    outf(st, "How many drives are attached to your Hard Disk Controller [1]: ");
    int16_t v = 0;
    int r = getdec(st, &v);
    if (r == 0) return 1;
    if (r > 0 && inrange(v, 1, kMaxDrives)) return v;
    errf(st, "\aMust be 1 through %d\n", kMaxDrives);
  }
}

uint8_t askstart(State& st) {
  for (;;) {
    outf(st, "Start with which drive unit [0]: ");
    int16_t v = 0;
    int r = getdec(st, &v);
    if (r == 0) return 0;
    if (r > 0 && inrange(v, 0, st.maxunit)) return static_cast<uint8_t>(v);
    errf(st, "\aMust be 0 through %d\n", st.maxunit);
  }
}

// A drive type chosen for a disk of another size: said, and the dialogue
// goes on (the operator may mean to use part of a larger disk).
void shapenote(State& st, int unit, const drvdef& d) {
  DiskShape disk;
  if (!st.disk_shape || !st.disk_shape(uint8_t(unit), &disk)) return;
  const int cyls = d.maxcyl + 1, heads = d.maxhead + 1;
  if (disk.cylinders == cyls && disk.heads == heads) return;
  notef(st, "rivuzaz: %s has %d cylinders and %d heads; type \"%s\" has %d and %d\n", disk.name.c_str(),
        disk.cylinders, disk.heads, d.dname, cyls, heads);
}

} // namespace

void askbase(State& st) {
  setports(st, askhex(st));

  outf(st, "\nTesting Hard Disk Controller\n\n");
  if (hdtest(st) != 0) {
    errf(st, "\aController failed %s\n", "to respond");
    throw ProgramEnd{1};
  }

  st.maxunit = askdrives(st) - 1;
  st.curunit = st.maxunit == 0 ? 0 : askstart(st);
}

void selmenu(State& st, int unit) {
  for (;;) {
    clrscr(st);
    outf(st, "Drive Selection Menu\n");
    int n = 0;
    for (drvdef* d = st.cnflist; d; d = d->next) outf(st, "\t%2d\t%-16s\n", ++n, d->dname);
    outf(st, "Enter drive selection code for unit %d: ", unit);

    int16_t sel = 0;
    int r = getdec(st, &sel);
    if (r == 0) {
      if (ateof(st)) endofinput(st);
      continue; // Enter alone shows the menu again
    }
    if (r > 0 && sel >= 1 && sel <= n) {
      drvdef* d = st.cnflist;
      for (int i = 1; i < sel; ++i) d = d->next;
      st.unitdrv[unit] = d;
      shapenote(st, unit, *d);
      return;
    }
    constexpr const char* kIllegal = "\aIllegal selection - hit ENTER";
    if (unplanned(st, kIllegal, nullptr)) continue; // the menu's output ends the session
    if (!prompt(st, kIllegal, 8, nullptr) && ateof(st)) endofinput(st);
  }
}

void freeunused(State& st) {
  auto chosen = [&](const drvdef* d) {
    for (int u = 0; u <= st.maxunit; ++u)
      if (st.unitdrv[u] == d) return true;
    return false;
  };
  // A unit record stays when a chosen definition links it: at most two
  // definitions of eight units to search, so releasing a long list takes
  // no memory of its own.
  auto linked = [&](const ludef* l) {
    for (int u = 0; u <= st.maxunit; ++u)
      for (const ludef* k = st.unitdrv[u] ? st.unitdrv[u]->lulist : nullptr; k; k = k->next)
        if (k == l) return true;
    return false;
  };

  drvdef* kept = nullptr; // the chosen definitions, relinked in their order
  drvdef** tail = &kept;
  for (drvdef* d = st.cnflist; d; d = d->next)
    if (chosen(d)) {
      *tail = d;
      tail = &d->next;
    }
  *tail = nullptr;
  // Relinking leaves no pointer into a released record behind.
  st.cnflist = kept;

  std::erase_if(st.lupool, [&](const auto& p) { return !linked(p.get()); });
  std::erase_if(st.drvpool, [&](const auto& p) { return !chosen(p.get()); });
}

void allocbufs(State& st) {
  try {
    st.secbuf.assign(kSecbufSize, 0);

    int16_t l = 0;
    for (int u = 0; u <= st.maxunit; ++u)
      if (st.unitdrv[u] && st.unitdrv[u]->alttrks > l) l = st.unitdrv[u]->alttrks;
    // Without an alternate track there is no room for a table.
    if (l < 1) nomem(st);

    // Every sector of the alternate area but block 0, counted in 32 bits:
    // a large area must not wrap round to a small capacity.
    uint32_t cap = uint32_t(st.maxsec + 1) * uint32_t(l) - 1;
    st.astmax = static_cast<uint16_t>(std::min<uint32_t>(cap, 0xFFFF));
    st.astab.assign(std::min<uint32_t>(cap, kAstRecMax), astent{});
  } catch (const std::bad_alloc&) {
    nomem(st);
  }
}

void setup(State& st) {
  st.reset();
  st.holdnotes = true; // until the last clear screen
  st.brkstate = st.brk->getstate();
  st.brk->setstate(1);

  askbase(st);
  rdcnf(st);
  for (int u = 0; u <= st.maxunit; ++u) selmenu(st, u);
  freeunused(st);
  allocbufs(st);
  upddrv(st);

  st.curdrv = st.unitdrv[st.curunit];
  if (!unitrestore(st, 1) && !yesnou(st, "\nDo you want to continue (Y/N)")) throw ProgramEnd{2};
  astread(st);

  clrscr(st);
  shownotes(st);
  dohelp(st, 0, nullptr);
}

} // namespace rz
