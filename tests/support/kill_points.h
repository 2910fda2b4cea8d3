// Kills a program at each of the calls with which it changes files,
// with our own kill point preloaded into it (killpoint_preload.c): once to
// list those calls, then once per point with SIGKILL delivered on
// entering the n-th call of one name (the call is then not made). The
// counts have no limit.
//
//   CallTrace t = trace_file_calls(spec);         // a whole run
//   for (const KillPoint& k : pick_points(t.calls, 500)) {
//     ChildResult r = run_killed(spec, k);        // ends by SIGKILL
//     ...
//   }
//
// A program run with --ack-log FILE has its lines to that log counted as
// "ack": they mark the sector writes that go through the mapping, where
// no call is made.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/child.h"

namespace rz::test {

// The calls counted: write, pwrite64, writev, rename, renameat,
// renameat2, unlink, unlinkat, link, linkat, fsync, fdatasync, msync,
// ftruncate and ack, each name on its own. Writes to anything but a
// regular file (standard output and error) are counted, as the kill
// counts them, but are never points themselves.
struct KillPoint {
  std::string call; // the call's name, as above
  long nth = 0;     // 1 for its first call
  int phase = 0;    // how many "Cmd: " prompts the program had shown
  std::string describe() const; // "before pwrite64 #57 (after prompt 2)"
};

struct CallTrace {
  ChildResult run;              // the whole run
  std::vector<KillPoint> calls; // every file-changing call, in order
  int phases = 0;               // prompts shown in the whole run
  std::string failure;          // why no trace could be taken
};

// The preloaded library, built with the tests.
constexpr const char* kKillPointLibrary = RIVUZAZ_KILLPOINT_LIBRARY;

CallTrace trace_file_calls(const ChildSpec& spec);

// At most about `budget` points: every call of the last phase (the one
// after the last prompt, the session's final command), and a spread of the
// others that takes each earlier phase's first and last call.
std::vector<KillPoint> pick_points(const std::vector<KillPoint>& calls, std::size_t budget);

ChildResult run_killed(const ChildSpec& spec, const KillPoint& k);

// Calls work(i) for i from 0 to count - 1 on `threads` threads.
void run_parallel(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work);

} // namespace rz::test
