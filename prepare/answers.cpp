/*
 * Plays the operator of a scripted session: output is gathered as the current question, and a
 * request for input turns it into an answer line. Each "Cmd: " prompt first judges the step just
 * run by its standard error, then types the next planned command. The first failure is kept; after
 * it no command is typed, though some closing questions still get an answer. finish() must follow
 * the session, as no later prompt judges the last step.
 */
#include "prepare/answers.h"

#include <vector>

namespace rz {
namespace {

bool begins(std::string_view text, std::string_view with) { return text.substr(0, with.size()) == with; }
bool ends(std::string_view text, std::string_view with) {
  return text.size() >= with.size() && text.substr(text.size() - with.size()) == with;
}

// The views point into text, which must outlive them. A final line end adds no empty line:
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t n = text.find('\n');
    lines.push_back(text.substr(0, n));
    text.remove_prefix(n == std::string_view::npos ? text.size() : n + 1);
  }
  return lines;
}

// Adds a message once: the same report for every sector of a track says
// nothing more the second time.
void add(std::string* to, std::string_view what) {
  if (what.empty()) return;
  // Both sides are wrapped in separators so that only a whole message matches: "data error" is not
  // taken for a repeat of "Uncorrectable data error".
  if (("; " + *to + "; ").find("; " + std::string(what) + "; ") != std::string::npos) return;
  if (!to->empty()) *to += "; ";
  *to += what;
}

// A question that asks whether to try a failed write again, and the
// failure it names: "\aCan't write AST.  Try again (YES/NO) [NO]: ".
bool retry_question(std::string_view q, std::string* what) {
  size_t at = q.find("Try again");
  if (at == std::string_view::npos) return false;
  std::string_view w = q.substr(0, at);
  while (!w.empty() && (w.back() == ' ' || w.back() == '.')) w.remove_suffix(1);
  *what = w.empty() ? std::string(q) : std::string(w);
  return true;
}

} // namespace

std::string failing_messages(StepKind kind, std::string_view err) {
  std::string bad, report;
  for (std::string_view line : lines_of(err)) {
    // This line has no bell, so it must be tested before the bell filter. It fails even a check,
    // with the last controller report as its reason.
    if (line == "** Aborting **") {
      add(&bad, report.empty() ? "aborted" : report + ", aborted");
      report.clear();
      continue;
    }
    // Lines without the bell are the register dump and notes of what was
    // put back: they fail nothing.
    if (!begins(line, "\a")) continue;
    line.remove_prefix(1);
    // A controller's report ("Uncorrectable data error"): in a check it
    // comes with each bad sector found, which is the check's work.
    if (ends(line, " error")) {
      if (kind != StepKind::check) add(&bad, line);
      report = line;
      continue;
    }
    add(&bad, line);
  }
  return bad;
}

AnswerConsole::AnswerConsole(const Plan& plan, const std::string& config, const State& st, const NotedBreak& brk,
                             SessionWatch* watch)
    : plan_(plan), config_(config), st_(st), brk_(brk), watch_(watch) {}

void AnswerConsole::out(std::string_view text) {
  if (watch_) watch_->output(text);
  // Only text after the last line end can be the question: "\nCmd: " leaves "Cmd: ", and a prompt
  // written in pieces is joined.
  size_t nl = text.rfind('\n');
  if (nl == std::string_view::npos)
    line_ += text;
  else
    line_.assign(text.substr(nl + 1));
}

void AnswerConsole::err(std::string_view text) {
  if (failed())
    late_ += text;
  else
    errs_ += text;
}

int AnswerConsole::getc() {
  if (pos_ == pending_.size()) {
    if (ended_) return kEof;
    std::string q = line_;
    line_.clear();
    if (!q.empty() && q[0] == '\a') q.erase(0, 1);
    std::string a = answer(q);
    // An empty answer is still sent as a bare line end; only ended_ means end of input, and it
    // stays set for later calls.
    if (ended_) return kEof;
    pending_ = a + "\n";
    pos_ = 0;
  }
  return static_cast<unsigned char>(pending_[pos_++]);
}

void AnswerConsole::fail(std::string message) {
  if (failed()) return;
  // failed() tests the step name, so step_ must never be empty; an empty message becomes "failed".
  failure_ = {step_, message.empty() ? "failed" : std::move(message)};
}

std::string AnswerConsole::answer(const std::string& q) {
  std::string what;
  if (retry_question(q, &what)) {
    std::string m = failing_messages(kind_, errs_);
    add(&m, what);
    fail(m);
    return "NO";
  }
  if (q == "Cmd: ") return command();
  // This and the questions above are handled before the cut-off for a failed run, so a session
  // that is closing down still gets its NO.
  if (begins(q, "Are you sure (YES/NO)")) return failed() ? "NO" : "YES";
  if (begins(q, "Volume name for logical unit ") && label_ < plan_.labels.size()) return plan_.labels[label_++];
  if (failed()) {
    ended_ = true;
    return {};
  }
  // A set-up question comes again only when its answer was refused.
  if (step_ == kSetupStep) {
    // The whole question is the key, so the same question for unit 1 is no repeat of the one for
    // unit 0.
    std::string key = q + "\n";
    if (asked_.find(key) != std::string::npos) {
      fail(failing_messages(kind_, errs_));
      ended_ = true;
      return {};
    }
    asked_ += key;
  }
  if (begins(q, "Hexadecimal base address of controller I/O ports")) return {};
  if (begins(q, "How many drives are attached")) return "1";
  if (begins(q, "Disk configuration filename")) return config_;
  if (begins(q, "Enter drive selection code for unit ")) {
    int n = 0;
    // The number is counted from 1 in the session's own list, by name, so it holds even where that
    // list differs from the one the plan was made from.
    for (const drvdef* d = st_.cnflist; d; d = d->next) {
      ++n;
      if (plan_.type == d->dname) return std::to_string(n);
    }
    fail("the drive type " + plan_.type + " is no longer in " + config_);
  } else if (begins(q, "Update Hard Disk driver file") || begins(q, "Update Power Down program file")) {
    return "NO";
  } else if (begins(q, "Do you want to continue")) {
    fail(failing_messages(kind_, errs_));
    return "NO";
  } else {
    fail("unexpected question \"" + q + "\"");
  }
  ended_ = true;
  return {};
}

std::string AnswerConsole::command() {
  // The finished step must be judged before step_, kind_ and errs_ are changed for the next one.
  judge();
  if (failed() || next_ == plan_.steps.size()) {
    ended_ = true;
    return {};
  }
  const Step& s = plan_.steps[next_++];
  step_ = s.command;
  kind_ = s.kind;
  errs_.clear();
  if (watch_) watch_->step(step_);
  return s.command;
}

void AnswerConsole::judge() {
  if (failed()) return;
  // A break comes before the messages, since a command cut short may have reported nothing.
  if (brk_.taken) return fail("interrupted");
  if (std::string m = failing_messages(kind_, errs_); !m.empty()) fail(m);
}

void AnswerConsole::finish(int status) {
  judge();
  if (failed()) return;
  if (status != 0) return fail("the session ended with status " + std::to_string(status));
  // The failure is booked on the last command typed, while the message names the one never
  // reached.
  if (next_ < plan_.steps.size()) fail("the session ended before " + plan_.steps[next_].command);
}

} // namespace rz
