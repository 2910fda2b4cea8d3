// Ctrl-Break as SIGINT. Until arm() the signal keeps its default action
// (it ends the program); once armed the handler only records the break,
// and the program takes it at its next console call or poll.
#pragma once

#include <csignal>
#include <cstdint>

#include "platform/brk.h"

namespace rz {

// The host's break seam; one at a time, as it owns SIGINT's handler.
class SigintBreak : public BreakCtl {
 public:
  // Opens the wake pipe; the signal keeps its default action until arm().
  SigintBreak();
  ~SigintBreak() override; // puts back the default action
  SigintBreak(const SigintBreak&) = delete;
  SigintBreak& operator=(const SigintBreak&) = delete;

  void arm() override;
  bool take() override;
  // The checking state is the program's own model of it: there is no
  // system setting behind it. It starts off, as DOS starts.
  uint8_t getstate() override { return state_; }
  void setstate(uint8_t state) override { state_ = state; }

  // Readable while a recorded break waits to be taken; for StdConsole.
  int wakefd() const { return wake_[0]; }

 private:
  int wake_[2] = {-1, -1};
  sig_atomic_t taken_ = 0;
  uint8_t state_ = 0;
};

} // namespace rz
