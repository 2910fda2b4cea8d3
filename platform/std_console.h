// The console on the process's standard input, output and error.
#pragma once

#include <cstddef>

#include "platform/console.h"

namespace rz {

class StdConsole : public Console {
 public:
  // wakefd: a descriptor that becomes readable when the break signal has
  // been recorded (SigintBreak::wakefd), so that a break arriving just
  // before a read still ends the wait; -1 for none.
  explicit StdConsole(int wakefd = -1);

  int getc() override;
  void out(std::string_view text) override;
  void err(std::string_view text) override;
  void flush() override {} // output is written as it comes
  bool is_tty() const override { return tty_; }

 private:
  int fill();

  int wakefd_;
  bool tty_;
  char buf_[4096];
  std::size_t pos_ = 0, len_ = 0;
};

} // namespace rz
