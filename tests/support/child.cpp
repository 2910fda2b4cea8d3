#include "tests/support/child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace rz::test {
namespace {

using Clock = std::chrono::steady_clock;

struct Pipe {
  int fd[2] = {-1, -1};
  bool open() { return ::pipe2(fd, O_CLOEXEC) == 0; }
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) ::close(f);
  }
};

void closefd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void exec_child(const ChildSpec& spec, char** argv, char** envp, int in, int out, int err) {
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(err, 2);
  ::setpgid(0, 0);
  // The program starts as a shell would start it: SIGINT and SIGPIPE at
  // their defaults, nothing blocked.
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGPIPE, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (!spec.cwd.empty() && ::chdir(spec.cwd.c_str()) != 0) {
    const char msg[] = "run_child: cannot enter the working folder\n";
    (void)!::write(2, msg, sizeof msg - 1);
    ::_exit(127);
  }
  ::execve(argv[0], argv, envp);
  const char msg[] = "run_child: cannot start the program\n";
  (void)!::write(2, msg, sizeof msg - 1);
  ::_exit(127);
}

// Feeds standard input and follows the steps while reading both outputs.
class Driver {
 public:
  Driver(const ChildSpec& spec, ChildResult& r, pid_t pid, int in, int out, int err)
      : spec_(spec), r_(r), pid_(pid), in_(in), out_(out), err_(err) {
    pending_ = spec.input;
    deadline_ = Clock::now() + std::chrono::seconds(spec.time_limit_seconds);
  }

  void run() {
    advance();
    while (out_ >= 0 || err_ >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
      if (left <= 0) return timeout();
      pollfd fds[3];
      int n = 0;
      int iout = -1, ierr = -1, iin = -1;
      if (out_ >= 0) fds[iout = n++] = {out_, POLLIN, 0};
      if (err_ >= 0) fds[ierr = n++] = {err_, POLLIN, 0};
      if (in_ >= 0 && !pending_.empty()) fds[iin = n++] = {in_, POLLOUT, 0};
      int rc = ::poll(fds, nfds_t(n), int(left > 1000 ? 1000 : left));
      if (rc < 0 && errno != EINTR) {
        r_.failure = std::string("poll: ") + std::strerror(errno);
        return timeout();
      }
      if (rc <= 0) continue;
      if (iout >= 0 && fds[iout].revents) readsome(out_, r_.out);
      if (ierr >= 0 && fds[ierr].revents) readsome(err_, r_.err);
      if (iin >= 0 && fds[iin].revents) writesome();
      advance();
    }
    reap();
  }

 private:
  // Takes the steps whose text has appeared; closes standard input when
  // everything has been written.
  void advance() {
    while (next_ < spec_.steps.size() && pending_.empty()) {
      const ChildStep& s = spec_.steps[next_];
      size_t at = s.wait_for.empty() ? from_ : r_.out.find(s.wait_for, from_);
      if (at == std::string::npos) return;
      from_ = at + s.wait_for.size();
      if (s.call) s.call(int(pid_));
      if (s.close_out) closefd(out_);
      if (s.sigint) ::kill(pid_, SIGINT);
      if (s.sig) ::kill(pid_, s.sig);
      pending_ = s.input;
      ++next_;
      r_.steps_done = int(next_);
    }
    if (pending_.empty() && next_ == spec_.steps.size()) closefd(in_);
    if (!pending_.empty() && in_ >= 0) writesome();
  }

  void writesome() {
    while (!pending_.empty()) {
      ssize_t n = ::write(in_, pending_.data(), pending_.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return;
      if (n <= 0) { // the child stopped reading (EPIPE): what is left is lost
        pending_.clear();
        closefd(in_);
        return;
      }
      pending_.erase(0, size_t(n));
    }
  }

  void readsome(int& fd, std::string& to) {
    char buf[65536];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) return closefd(fd);
    to.append(buf, size_t(n));
  }

  // Both outputs are closed: wait for the exit, still within the limit.
  void reap() {
    for (;;) {
      int ws = 0;
      pid_t p = ::waitpid(pid_, &ws, WNOHANG);
      if (p == pid_) return record(ws);
      if (p < 0 && errno != EINTR) {
        r_.failure = std::string("waitpid: ") + std::strerror(errno);
        return;
      }
      if (Clock::now() >= deadline_) return timeout();
      ::usleep(2000);
    }
  }

  void timeout() {
    r_.timed_out = true;
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    int ws = 0;
    while (::waitpid(pid_, &ws, 0) < 0 && errno == EINTR) {
    }
    record(ws);
    closefd(in_);
    closefd(out_);
    closefd(err_);
  }

  void record(int ws) {
    if (WIFEXITED(ws)) {
      r_.exited = true;
      r_.status = WEXITSTATUS(ws);
    } else if (WIFSIGNALED(ws)) {
      r_.exited = false;
      r_.status = WTERMSIG(ws);
    }
    closefd(in_);
  }

  const ChildSpec& spec_;
  ChildResult& r_;
  pid_t pid_;
  int in_, out_, err_;
  std::string pending_;
  size_t next_ = 0, from_ = 0;
  Clock::time_point deadline_;
};

} // namespace

std::string ChildResult::describe() const {
  std::string s;
  if (!failure.empty()) s = failure + "; ";
  if (timed_out) s += "timed out and killed; ";
  s += exited ? "status " + std::to_string(status) : "signal " + std::to_string(status);
  return s;
}

ChildResult run_child(const ChildSpec& spec) {
  ChildResult r;
  // A child that stops reading must not end the test with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> argstr;
  argstr.push_back(spec.program);
  argstr.insert(argstr.end(), spec.args.begin(), spec.args.end());
  std::vector<char*> argv;
  for (auto& a : argstr) argv.push_back(a.data());
  argv.push_back(nullptr);

  Pipe in, out, err;
  if (!in.open() || !out.open() || !err.open()) {
    r.failure = std::string("pipe: ") + std::strerror(errno);
    return r;
  }
  // The environment is built before the fork: nothing after it may allocate.
  std::vector<std::string> envstr;
  for (char** e = environ; *e; ++e) {
    std::string var = *e;
    bool replaced = false;
    for (const auto& [name, value] : spec.env) replaced |= var.compare(0, name.size() + 1, name + "=") == 0;
    if (!replaced) envstr.push_back(var);
  }
  for (const auto& [name, value] : spec.env) envstr.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& e : envstr) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid == 0) exec_child(spec, argv.data(), envp.data(), in.fd[0], out.fd[1], err.fd[1]);
  if (pid < 0) {
    r.failure = std::string("fork: ") + std::strerror(errno);
    return r;
  }
  ::setpgid(pid, pid);
  closefd(in.fd[0]);
  closefd(out.fd[1]);
  closefd(err.fd[1]);
  ::fcntl(in.fd[1], F_SETFL, O_NONBLOCK);
  int infd = in.fd[1], outfd = out.fd[0], errfd = err.fd[0];
  in.fd[1] = out.fd[0] = err.fd[0] = -1; // the driver closes them
  Driver(spec, r, pid, infd, outfd, errfd).run();
  return r;
}

ChildResult run_shell(const std::string& command, const std::string& cwd,
                      const std::vector<std::pair<std::string, std::string>>& env, int time_limit_seconds) {
  ChildSpec c;
  c.program = "/bin/sh";
  c.args = {"-c", command};
  c.cwd = cwd;
  c.env = env;
  c.time_limit_seconds = time_limit_seconds;
  return run_child(c);
}

} // namespace rz::test
