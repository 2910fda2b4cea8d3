// Lines for the operator about what the program did on its own (a disk put
// back after an interrupted change, a drive type that does not fit its
// disk). Set-up clears the screen at its end, which would wipe them from
// a terminal: while it runs they are held, and shown after that clear.
#pragma once

#include "base/state.h"

namespace rz {

// One line on standard error, or held while st.holdnotes is set.
void notef(BaseState& st, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Writes the held lines and stops holding.
void shownotes(BaseState& st);

} // namespace rz
