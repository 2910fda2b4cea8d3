// DRIVE, SKEW and CHANGE: what the other disk commands work on.
#include "ast/ast.h"
#include "ast/mark.h"
#include "commands/commands.h"
#include "hdc/driveops.h"
#include "base/conutil.h"
#include "base/script.h"

namespace rz {

namespace {
constexpr int16_t kSkewMax = 16;
} // namespace

void dodrive(State& st, int16_t count, char** words) {
  if (count < 1) {
    outf(st, "%d", st.curunit);
    return;
  }
  int16_t n = wordval(words[0]);
  if (!inrange(n, 0, st.maxunit)) {
    errf(st, "\aBad unit number - valid units are 0 through %d", st.maxunit);
    return;
  }
  if (n == st.curunit) return; // not even unsaved entries are written
  if (st.astvalid) astsave(st); // its outcome does not stop the switch
  st.curunit = static_cast<uint8_t>(n);
  st.curdrv = st.unitdrv[n];
  astread(st);
}

void doskew(State& st, int16_t count, char** words) {
  if (count < 1) {
    outf(st, "%d", st.skew);
    return;
  }
  int16_t n = wordval(words[0]);
  if (inrange(n, 1, kSkewMax))
    st.skew = n;
  else
    errf(st, "\aBad range - must be 1 through %d", kSkewMax);
}

void dochange(State& st, int16_t, char**) {
  constexpr const char* kAsk = "Install new cartridge, hit ENTER when done";
  // The first request is part of CHANGE; one more comes only when the
  // drive is still not ready, which a script cannot know beforehand.
  for (bool again = false;; again = true) {
    bool declined = again && unplanned(st, kAsk, nullptr);
    const char* ans = declined ? nullptr : prompt(st, kAsk, 10, nullptr);
    bool eof = declined || (ans == nullptr && ateof(st));
    // Unanswered at end of input: no cartridge is swapped.
    if (!eof && st.change_cartridge) st.change_cartridge(st.curunit);
    if (hdready(st)) break;
    if (eof) {
      // The table in memory belongs to the cartridge that was taken out,
      // so it must neither be consulted nor written to this one.
      st.astcnt = 0;
      st.astdisk = 0;
      st.astvalid = 0;
      st.astrefused = astrefusal{};
      errf(st, "\aDrive not ready - AST not valid\n");
      return;
    }
  }
  astread(st);
}

} // namespace rz
