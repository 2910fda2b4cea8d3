#include "platform/stdout_write.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rz {

int write_stdout(const std::string& text) {
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &old);
  int err = 0;
  for (size_t done = 0; done < text.size();) {
    ssize_t r = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      err = r < 0 ? errno : EIO; // a write that moves nothing would loop forever
      break;
    }
    done += size_t(r);
  }
  ::sigaction(SIGPIPE, &old, nullptr);
  return err;
}

std::string stdout_error(const char* program, int err) {
  return std::string(program) + ": cannot write standard output: " + std::strerror(err) + "\n";
}

} // namespace rz
