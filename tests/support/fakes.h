// Recording fakes for the console, clock and break seams.
#pragma once

#include "commands/state.h"

#include <cstddef>
#include <string>
#include <vector>

#include "platform/brk.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace rz::test {

class FakeBreak : public BreakCtl {
 public:
  void arm() override { armed = true; }
  bool take() override {
    if (!armed || pending == 0) return false;
    --pending;
    return true;
  }
  uint8_t getstate() override { return state; }
  void setstate(uint8_t s) override {
    state = s;
    history.push_back(s);
  }

  bool armed = false;
  int pending = 0;
  uint8_t state = 0;
  std::vector<uint8_t> history; // every state set, in order
};

// Scripted standard input; standard output and error captured apart.
class ScriptConsole : public Console {
 public:
  explicit ScriptConsole(std::string input = {}) : input_(std::move(input)) {}

  int getc() override;
  void out(std::string_view text) override { out_ += text; }
  void err(std::string_view text) override { err_ += text; }
  void flush() override {}
  bool is_tty() const override { return false; }

  // When input reaches byte `offset`, record a break on `brk` and give
  // kIntr once, as a read interrupted by Ctrl-Break would.
  void break_at(std::size_t offset, FakeBreak* brk) { breaks_.push_back({offset, brk}); }

  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }
  std::size_t consumed() const { return pos_; }

 private:
  struct Brk {
    std::size_t offset;
    FakeBreak* brk;
  };
  std::string input_;
  std::size_t pos_ = 0;
  std::string out_, err_;
  std::vector<Brk> breaks_;
};

// A terminal: the screen can be cleared, and both streams land on it in
// the order written (screen()).
class TerminalConsole : public ScriptConsole {
 public:
  using ScriptConsole::ScriptConsole;
  using ScriptConsole::err;
  using ScriptConsole::out;
  void out(std::string_view text) override {
    ScriptConsole::out(text);
    screen_ += text;
  }
  void err(std::string_view text) override {
    ScriptConsole::err(text);
    screen_ += text;
  }
  bool is_tty() const override { return true; }
  const std::string& screen() const { return screen_; }

 private:
  std::string screen_;
};

class FakeClock : public Clock {
 public:
  DateTime now() override { return when; }
  DateTime when{1985, 11, 13, 14, 30, 58};
};

// The base of every fixture below the machine: a State over the scripted
// console, the fixed clock and the break fake.
struct FakeSeams {
  explicit FakeSeams(std::string input = {}) : con(std::move(input)) {
    st.con = &con;
    st.clock = &clock;
    st.brk = &brk;
  }
  FakeSeams(const FakeSeams&) = delete;
  FakeSeams& operator=(const FakeSeams&) = delete;
  ScriptConsole con;
  FakeClock clock;
  FakeBreak brk;
  State st;
};

} // namespace rz::test
