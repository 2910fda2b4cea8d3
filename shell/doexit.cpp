// EXIT: save a valid AST, put back the Ctrl-Break checking state, end
// (with a status that tells of a failure of the host under the drives).
#include "ast/mark.h"
#include "platform/brk.h"
#include "shell/shell.h"
#include "base/unwind.h"

namespace rz {

void doexit(State& st, int16_t, char**) {
  if (st.astvalid) {
    // A break or a fatal controller error during the save abandons it;
    // the program still ends normally.
    try {
      astsave(st);
    } catch (const Unwind&) {
    }
  }
  if (st.brk) st.brk->setstate(st.brkstate);
  throw ProgramEnd{st.hostfail ? kExitHostFail : 0};
}

} // namespace rz
