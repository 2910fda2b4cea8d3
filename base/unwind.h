// The two ways control leaves a command early.
#pragma once

namespace rz {

// An unwind to the command-level recovery point cmdjmp: code 1 from
// Ctrl-Break, 2 from cmdabort and the fatal path of hderror.
struct Unwind {
  int code;
};

// The end of the program with an exit status; caught only by the entry
// point (or a test), so that destructors run on the way out.
struct ProgramEnd {
  int status;
};

} // namespace rz
