// The console that a prepare run puts in front of the real session: it
// answers every question of the dialogue from the plan, types the plan's
// commands at "Cmd: " one by one, and judges each command by what it said
// on standard error when the next prompt comes. On the first failure it
// gives no more input, so the session ends as it ends at the end of its
// input (saving a valid table, as EXIT does).
#pragma once

#include <string>
#include <string_view>

#include "commands/state.h"
#include "platform/console.h"
#include "prepare/noted_break.h"
#include "prepare/plan.h"

namespace rz {

// The step that failed a prepare run, and why.
struct StepFailure {
  std::string step;    // the command, or the set-up step
  std::string message; // what the session said, one line
};

// What the console tells about the session as it goes: each step begun,
// and every piece of the dialogue's standard output.
class SessionWatch {
 public:
  virtual ~SessionWatch() = default;
  // A step begins: its command, or kSetupStep.
  virtual void step(const std::string& name) = 0;
  // A piece of the session's standard output, as written.
  virtual void output(std::string_view text) = 0;
};

// The session's console under prepare: answers from the plan, judges each step.
class AnswerConsole : public Console {
 public:
  // The session's state (for the menu, read as the dialogue shows it) and
  // the break seam it runs with; watch may be null.
  AnswerConsole(const Plan& plan, const std::string& config, const State& st, const NotedBreak& brk,
                SessionWatch* watch);

  int getc() override;
  void out(std::string_view text) override;
  void err(std::string_view text) override;
  void flush() override {}
  bool is_tty() const override { return false; }

  // The session has ended with this exit status: judges the last step.
  void finish(int status);
  // A step has failed; failure() says which and why.
  bool failed() const { return !failure_.step.empty(); }
  // The first step that failed; empty while none has.
  const StepFailure& failure() const { return failure_; }
  // Errors of the save that ended the session after a failure.
  const std::string& late() const { return late_; }

 private:
  std::string answer(const std::string& question);
  std::string command();
  void judge();
  void fail(std::string message);

  const Plan& plan_;
  const std::string config_;
  const State& st_;
  const NotedBreak& brk_;
  SessionWatch* watch_;

  std::string line_;     // standard output since its last line end: the question
  std::string pending_;  // the answer being read
  size_t pos_ = 0;
  bool ended_ = false;   // no more input
  size_t next_ = 0;      // the next step of the plan to type
  std::string step_ = kSetupStep;
  StepKind kind_ = StepKind::plain;
  std::string errs_;     // standard error of the step so far
  std::string asked_;    // the set-up questions answered, one a line
  size_t label_ = 0;     // INIT's next unit
  StepFailure failure_;
  std::string late_;
};

// The messages in a step's standard error that fail it, joined by "; ";
// empty when none does.
std::string failing_messages(StepKind kind, std::string_view err);

} // namespace rz
