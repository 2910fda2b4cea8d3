#include "platform/sigint_break.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace rz {
namespace {

// What the handler may touch: a count of breaks and the wake pipe.
volatile sig_atomic_t g_breaks = 0;
volatile sig_atomic_t g_wakefd = -1;

extern "C" void onsigint(int) {
  int saved = errno;
  g_breaks = g_breaks + 1;
  if (g_wakefd >= 0) {
    char b = 1;
    ssize_t r = ::write(g_wakefd, &b, 1); // a full pipe is awake already
    (void)r;
  }
  errno = saved;
}

void drain(int fd) {
  char b[64];
  while (::read(fd, b, sizeof b) > 0) {
  }
}

} // namespace

SigintBreak::SigintBreak() {
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
  g_breaks = 0;
  g_wakefd = wake_[1];
}

SigintBreak::~SigintBreak() {
  std::signal(SIGINT, SIG_DFL);
  g_wakefd = -1;
  if (wake_[0] >= 0) ::close(wake_[0]);
  if (wake_[1] >= 0) ::close(wake_[1]);
}

void SigintBreak::arm() {
  struct sigaction sa {};
  sa.sa_handler = onsigint;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0; // no SA_RESTART: a console read returns at once with EINTR
  ::sigaction(SIGINT, &sa, nullptr);
}

bool SigintBreak::take() {
  if (g_breaks == taken_) return false;
  ++taken_;
  if (taken_ == g_breaks && wake_[0] >= 0) drain(wake_[0]);
  return true;
}

} // namespace rz
