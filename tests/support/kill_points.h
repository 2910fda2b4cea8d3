// Kills a program at each of the calls with which it changes files, by
// running it under strace: once to list those calls, then once per point
// with SIGKILL delivered on entering the n-th call of one name (the call
// is then not made).
//
//   CallTrace t = trace_file_calls(spec);         // a whole run
//   for (const KillPoint& k : pick_points(t.calls, 500)) {
//     ChildResult r = run_killed(spec, k);        // ends by SIGKILL
//     ...
//   }
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/child.h"

namespace rz::test {

// The calls that change the image and the files beside it. Writes to
// anything but a file (standard output and error) are counted, as the
// kill counts them, but are never points themselves.
inline const char* const kFileCalls = "pwrite64,write,rename,renameat,renameat2,unlink,unlinkat";

struct KillPoint {
  std::string call; // the system call's name
  long nth = 0;     // 1 for its first call
  int phase = 0;    // how many "Cmd: " prompts the program had shown
  std::string describe() const; // "before pwrite64 #57 (at prompt 2)"
};

struct CallTrace {
  ChildResult run;              // the whole run
  std::vector<KillPoint> calls; // every file-changing call, in order
  int phases = 0;               // prompts shown in the whole run
  std::string failure;          // why no trace could be taken
};

// The path of strace, or empty when it is not installed.
std::string strace_path();

CallTrace trace_file_calls(const ChildSpec& spec);

// At most about `budget` points: every call of the last phase (the one
// after the last prompt, the session's final command), and a spread of the
// others that takes each earlier phase's first and last call.
std::vector<KillPoint> pick_points(const std::vector<KillPoint>& calls, std::size_t budget);

ChildResult run_killed(const ChildSpec& spec, const KillPoint& k);

// Calls work(i) for i from 0 to count - 1 on `threads` threads.
void run_parallel(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work);

} // namespace rz::test
