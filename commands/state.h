// The whole program state: every layer's part, from the machine and the
// dialogue (base/) through the drive model (config/) and the controller
// protocol (hdc/) to the bad sector table (ast/). The commands and
// everything above them take it whole.
#pragma once

#include "ast/state.h"

namespace rz {

// Every layer's part of the program state, one on the other.
struct State : AstState {
  // Back to the initial value of every program-wide variable; the
  // machine under the program stays wired.
  void reset() { AstState::reset(); }
};

} // namespace rz
