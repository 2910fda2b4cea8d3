// The last step of a program whose output is one text: writing it to
// standard output and telling whether it got there.
#pragma once

#include <string>

namespace rz {

// Writes all of text to standard output (file descriptor 1), going on
// after short writes and EINTR. SIGPIPE is ignored meanwhile, so a closed
// pipe fails with EPIPE like a full disk with ENOSPC instead of ending the
// process. 0, or the errno of the failure.
int write_stdout(const std::string& text);

// "PROGRAM: cannot write standard output: REASON\n".
std::string stdout_error(const char* program, int err);

} // namespace rz
