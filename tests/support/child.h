// Runs a program as a child process with scripted standard input and
// captures what it writes, for tests of the real binaries.
//
//   ChildSpec c;
//   c.program = kBinaryDir + "/rivuzaz";
//   c.args = {"--disk0", "disk.img"};
//   c.cwd = dir.path();
//   c.input = "\n\n\n\n1\n\n\n";              // written at once
//   c.steps = {{"Cmd: ", true, ""},            // at the prompt: Ctrl-C
//              {"Cmd: ", false, "exit\n"}};    // at the next one: exit
//   ChildResult r = run_child(c);
//
// A child that outlives its time limit is killed and the result says so:
// a hung program fails its test instead of hanging the suite.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace rz::test {

// The build tree, where the program and the tools are.
constexpr const char* kBinaryDir = RIVUZAZ_BINARY_DIR;

struct ChildStep {
  // Wait until standard output shows this text (searched from where the
  // previous step's text ended); empty: go on at once.
  std::string wait_for;
  bool sigint = false; // then send SIGINT
  std::string input;   // then write this to standard input
  // First stop reading standard output: the child's next write to it
  // fails (SIGPIPE).
  bool close_out = false;
  int sig = 0; // then send this signal (SIGKILL, SIGTERM, ...)
  // Called first with the child's process id, while it waits for input.
  std::function<void(int pid)> call = nullptr;
};

struct ChildSpec {
  std::string program; // a path; not looked up in PATH
  std::vector<std::string> args;
  std::string cwd; // empty: the test's own
  // Set in the child's environment (others are inherited).
  std::vector<std::pair<std::string, std::string>> env;
  std::string input;             // written to standard input at the start
  std::vector<ChildStep> steps;  // then these, in order; then EOF
  int time_limit_seconds = 60;
};

struct ChildResult {
  std::string out, err;
  bool exited = false;  // ended by exit(); status is its exit status
  int status = -1;      // exit status, or the signal number when !exited
  bool timed_out = false;
  std::string failure;  // why the child could not be run or waited for
  int steps_done = 0;   // steps whose text appeared

  // "status 0", "signal 2", "timed out ..." for messages.
  std::string describe() const;
};

ChildResult run_child(const ChildSpec& spec);

// Runs a shell command line (sh -c) in cwd with the given environment.
ChildResult run_shell(const std::string& command, const std::string& cwd,
                      const std::vector<std::pair<std::string, std::string>>& env = {},
                      int time_limit_seconds = 120);

} // namespace rz::test
