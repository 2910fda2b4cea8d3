// The console on the process's standard input, output and error.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/line_editor.h"

namespace rz {

// The program's console on the host; output is written a whole line at a time.
class StdConsole : public Console {
 public:
  // wakefd: a descriptor that becomes readable when the break signal has
  // been recorded (SigintBreak::wakefd), so that a break arriving just
  // before a read still ends the wait; -1 for none.
  // words: the command words; when given and standard input and output
  // are a terminal, lines are read with editing, history and completion
  // (LineEditor). From a file or a pipe nothing changes.
  explicit StdConsole(int wakefd = -1, std::vector<std::string> words = {});
  ~StdConsole() override;

  int getc() override;
  void out(std::string_view text) override;
  void err(std::string_view text) override;
  void flush() override;
  void hold() override { ++holds_; }
  void release() override;
  bool is_tty() const override { return tty_; }

 private:
  int fill();
  int fill_edited();
  void put_held();
  void put_all();
  void spill();

  static constexpr std::size_t kHoldMax = 1 << 16;

  // Whether standard output and error reach the same file (a terminal, a
  // pipe, a file): then what is held for both is one text.
  const bool one_place_;
  const bool gather_; // neither stream a terminal: reports may gather
  int holds_ = 0;
  bool held_err_ = false; // the held text has some of standard error (one place)
  std::string err_held_;  // standard error held (two places)

  int wakefd_;
  bool tty_;
  char buf_[4096];
  std::size_t pos_ = 0, len_ = 0;
  // Output not yet written: the last, unended line (with editing the
  // editor shows it as its prompt); and the line the editor read.
  std::unique_ptr<LineEditor> editor_;
  std::string held_, line_;
};

} // namespace rz
