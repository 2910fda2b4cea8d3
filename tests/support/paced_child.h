// Runs the real program as a child that cannot run far ahead of the test:
// its standard output and its acknowledgement log (a FIFO behind
// --ack-log) are pipes of one page, read half a page at a time. When the
// test sees a marker, the program has written at most kMaxLead bytes
// more of that stream, so a signal sent at the marker lands within a
// known distance of it however the machine schedules the two processes.
//
//   PacedSpec c;
//   c.program = std::string(kBinaryDir) + "/rivuzaz";
//   c.args = {"--disk0", img};
//   c.input = answers + "FORMAT 0\nYES\nEXIT\n";
//   c.triggers = {{"Cyl:   2", 0, SIGINT}};      // Ctrl-C at cylinder 2
//   c.ack_log = dir / "ack.log";                  // or pace on the log:
//   c.triggers = {{"", 300, SIGKILL}};            // kill at its 300th line
//   PacedResult r = run_paced(c);
//
// Unlike run_child, all input is written at the start (the program reads
// ahead what it needs), and SIGKILL and a file-size limit are offered.
#pragma once

#include <csignal>
#include <cstddef>
#include <string>
#include <vector>

namespace rz::test {

// How far past a marker the program can have written when it is seen.
constexpr std::size_t kMaxLead = 4096 + 2048;

struct PacedTrigger {
  // Fire once standard output shows this text (searched from where the
  // previous trigger's text ended); when empty, once the acknowledgement
  // log holds ack_lines lines.
  std::string out_text;
  long ack_lines = 0;
  int signal = SIGINT; // 0: only a marker for the next trigger
};

struct PacedSpec {
  std::string program;
  std::vector<std::string> args;
  std::string cwd; // empty: the test's own
  std::string input;
  // Keep standard input open until the program ends, so that it waits at
  // its prompt instead of ending at the end of input.
  bool keep_input_open = false;
  // When set, the program gets "--ack-log FIFO" (the FIFO beside this
  // path) and everything it logs is copied to this file.
  std::string ack_log;
  std::vector<PacedTrigger> triggers; // in order
  long long file_size_limit = -1;     // RLIMIT_FSIZE in bytes; -1: none
  int time_limit_seconds = 30;
};

struct PacedResult {
  std::string out, err;
  bool exited = false; // ended by exit(); status is its exit status
  int status = -1;     // exit status, or the signal that ended it
  bool timed_out = false;
  std::string failure; // why the child could not be run
  long ack_lines = 0;  // lines of the acknowledgement log
  // For each trigger that fired: how much output and how many log lines
  // the test had seen then.
  std::vector<std::size_t> fired_out;
  std::vector<long> fired_ack;

  std::string describe() const; // "status 0", "signal 9", "timed out ..."
};

PacedResult run_paced(const PacedSpec& spec);

} // namespace rz::test
