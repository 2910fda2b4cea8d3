// `rivuzaz prepare IMAGE ...`: the whole preparation of a disk in one
// command. It runs the real session (set-up, CLEARAST, FORMAT ALL, the
// check, BADSECTOR, INIT ALL, EXIT) with an AnswerConsole in front, so
// that the disk is prepared by the very code the dialogue runs.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/brk.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "emu/machine.h"
#include "platform/prepare_options.h"

namespace rz {

// Exit statuses of a prepare run.
constexpr int kPrepared = 0;
constexpr int kStepFailed = 1; // a step failed; the line says which and why
constexpr int kRefused = 2;    // nothing was touched

// The host under a prepare run, and what the run leaves for its caller.
struct PrepareSeams {
  Clock* clock = nullptr;
  BreakCtl* brk = nullptr;
  // The progress line goes here; null: none (not a terminal).
  std::function<void(std::string_view)> progress;
  std::string out, err; // what the run has to say, for standard output and error
};

// mo: the machine's options (its unit 0 is o.image).
int prepare(const PrepareOptions& o, const MachineOptions& mo, PrepareSeams& seams);

} // namespace rz
