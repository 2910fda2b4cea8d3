// Standard output for a program whose output is its result: a write that
// fails (a full disk, a closed pipe) is remembered and reported, instead
// of passing unseen or ending the process with SIGPIPE.
#pragma once

#include <signal.h>

#include <streambuf>
#include <string>

namespace rz {

// A buffered stream buffer on file descriptor 1. SIGPIPE is ignored while
// it lives, so a closed pipe fails with EPIPE like a full disk with ENOSPC.
class StdoutBuf : public std::streambuf {
 public:
  // Ignores SIGPIPE until the destructor puts the old action back.
  StdoutBuf();
  ~StdoutBuf() override;
  StdoutBuf(const StdoutBuf&) = delete;
  StdoutBuf& operator=(const StdoutBuf&) = delete;
  // 0, or the errno of the first write that failed; flush first.
  int error() const { return err_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool drain();
  char buf_[1 << 16];
  int err_ = 0;
  struct sigaction old_ {};
};

// Writes all of text to standard output; 0, or the errno of the failure.
int write_stdout(const std::string& text);

// "PROGRAM: cannot write standard output: REASON\n".
std::string stdout_error(const char* program, int err);

} // namespace rz
