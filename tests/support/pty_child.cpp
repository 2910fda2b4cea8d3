#include "tests/support/pty_child.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace rz::test {

PtyChild::PtyChild(const std::string& program, const std::vector<std::string>& args, const std::string& cwd) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  pid_ = ::forkpty(&fd_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", "xterm", 1);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
}

PtyChild::~PtyChild() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (fd_ >= 0) ::close(fd_);
}

bool PtyChild::read_some(int ms) {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, ms) <= 0) return true;
  char buf[4096];
  ssize_t n = ::read(fd_, buf, sizeof buf);
  if (n <= 0) return false; // the child has gone (EIO on the master)
  screen_.append(buf, size_t(n));
  return true;
}

bool PtyChild::wait_for(const std::string& text, int limit_seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
  for (;;) {
    size_t at = screen_.find(text, seen_);
    if (at != std::string::npos) {
      seen_ = at + text.size();
      return true;
    }
    if (std::chrono::steady_clock::now() > end || !read_some(100)) return false;
  }
}

void PtyChild::type(const std::string& keys) {
  for (char c : keys) // one key at a time, as a person types
    if (::write(fd_, &c, 1) != 1) return;
}

int PtyChild::wait_exit(int limit_seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      while (read_some(0)) {
        if (screen_.empty()) break;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) break;
      }
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    read_some(100);
  }
  return -1;
}

} // namespace rz::test
