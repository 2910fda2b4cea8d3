#include "tests/support/paced_child.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>

namespace rz::test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPage = 4096;
constexpr size_t kChunk = 2048; // kMaxLead = one page in the pipe + one chunk read

void closefd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

struct Fds {
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1}, log = -1;
  ~Fds() {
    for (int* p : {in, out, err})
      for (int i = 0; i < 2; ++i) closefd(p[i]);
    closefd(log);
  }
};

// In the child, between fork and exec: only async-signal-safe calls. The
// program starts as a shell would start it, whatever the test process
// ignores (an ignored signal would stay ignored across exec).
[[noreturn]] void exec_child(const PacedSpec& spec, char** argv, Fds& f) {
  ::dup2(f.in[0], 0);
  ::dup2(f.out[1], 1);
  ::dup2(f.err[1], 2);
  for (int sig : {SIGINT, SIGPIPE, SIGXFSZ}) ::signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (spec.file_size_limit >= 0) {
    rlimit lim{rlim_t(spec.file_size_limit), rlim_t(spec.file_size_limit)};
    ::setrlimit(RLIMIT_FSIZE, &lim);
  }
  if (!spec.cwd.empty() && ::chdir(spec.cwd.c_str()) != 0) {
    const char msg[] = "run_paced: cannot enter the working folder\n";
    (void)!::write(2, msg, sizeof msg - 1);
    ::_exit(127);
  }
  ::execv(argv[0], argv);
  const char msg[] = "run_paced: cannot start the program\n";
  (void)!::write(2, msg, sizeof msg - 1);
  ::_exit(127);
}

class Pacer {
 public:
  Pacer(const PacedSpec& spec, PacedResult& r, pid_t pid, Fds& f) : spec_(spec), r_(r), pid_(pid), f_(f) {
    pending_ = spec.input;
    deadline_ = Clock::now() + std::chrono::seconds(spec.time_limit_seconds);
    if (pending_.empty() && !spec.keep_input_open) closefd(f_.in[1]);
  }

  const std::string& log() const { return log_; }

  void run() {
    while (f_.out[0] >= 0 || f_.err[0] >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
      if (left <= 0) return timeout();
      pollfd fds[4];
      int n = 0, iout = -1, ierr = -1, ilog = -1, iin = -1;
      if (f_.out[0] >= 0) fds[iout = n++] = {f_.out[0], POLLIN, 0};
      if (f_.err[0] >= 0) fds[ierr = n++] = {f_.err[0], POLLIN, 0};
      if (f_.log >= 0) fds[ilog = n++] = {f_.log, POLLIN, 0};
      if (f_.in[1] >= 0 && !pending_.empty()) fds[iin = n++] = {f_.in[1], POLLOUT, 0};
      int rc = ::poll(fds, nfds_t(n), int(std::min<long long>(left, 1000)));
      if (rc <= 0) continue;
      if (iout >= 0 && fds[iout].revents) readsome(f_.out[0], r_.out);
      if (ierr >= 0 && fds[ierr].revents) readsome(f_.err[0], r_.err);
      if (ilog >= 0 && fds[ilog].revents) readlog(fds[ilog].revents);
      if (iin >= 0 && fds[iin].revents) writesome();
      fire();
    }
    reap();
    // What the program logged before it ended is still in the FIFO.
    while (f_.log >= 0) readlog(POLLHUP);
  }

 private:
  void fire() {
    while (next_ < spec_.triggers.size()) {
      const PacedTrigger& t = spec_.triggers[next_];
      if (!t.out_text.empty()) {
        size_t at = r_.out.find(t.out_text, from_);
        if (at == std::string::npos) return;
        from_ = at + t.out_text.size();
      } else if (r_.ack_lines < t.ack_lines) {
        return;
      }
      if (t.signal) ::kill(pid_, t.signal);
      r_.fired_out.push_back(r_.out.size());
      r_.fired_ack.push_back(r_.ack_lines);
      ++next_;
    }
  }

  void readsome(int& fd, std::string& to) {
    char buf[kChunk];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) return closefd(fd);
    to.append(buf, size_t(n));
  }

  // The FIFO reads as empty before the program has opened it; only a
  // hang-up after it was open is its end.
  void readlog(short revents) {
    char buf[kChunk];
    ssize_t n = ::read(f_.log, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      if (revents & POLLHUP) closefd(f_.log);
      return;
    }
    if (n <= 0) {
      if (n < 0 || (revents & POLLHUP)) closefd(f_.log);
      return;
    }
    log_.append(buf, size_t(n));
    r_.ack_lines += long(std::count(buf, buf + n, '\n'));
  }

  void writesome() {
    while (!pending_.empty()) {
      ssize_t n = ::write(f_.in[1], pending_.data(), pending_.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return;
      if (n <= 0) { // the program stopped reading
        pending_.clear();
        break;
      }
      pending_.erase(0, size_t(n));
    }
    if (!spec_.keep_input_open) closefd(f_.in[1]);
  }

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
      ::usleep(1000);
    }
  }

  void timeout() {
    r_.timed_out = true;
    ::kill(pid_, SIGKILL);
    int ws = 0;
    while (::waitpid(pid_, &ws, 0) < 0 && errno == EINTR) {
    }
    record(ws);
    closefd(f_.out[0]);
    closefd(f_.err[0]);
  }

  void record(int ws) {
    closefd(f_.in[1]);
    if (WIFEXITED(ws)) {
      r_.exited = true;
      r_.status = WEXITSTATUS(ws);
    } else if (WIFSIGNALED(ws)) {
      r_.status = WTERMSIG(ws);
    }
  }

  const PacedSpec& spec_;
  PacedResult& r_;
  pid_t pid_;
  Fds& f_;
  std::string pending_, log_;
  size_t next_ = 0, from_ = 0;
  Clock::time_point deadline_;
};

} // namespace

std::string PacedResult::describe() const {
  std::string s;
  if (!failure.empty()) s = failure + "; ";
  if (timed_out) s += "timed out and killed; ";
  return s + (exited ? "status " : "signal ") + std::to_string(status);
}

PacedResult run_paced(const PacedSpec& spec) {
  PacedResult r;
  ::signal(SIGPIPE, SIG_IGN); // a child that stops reading must not end the test
  Fds f;
  for (int* p : {f.in, f.out, f.err})
    if (::pipe2(p, O_CLOEXEC) != 0) {
      r.failure = std::string("pipe: ") + std::strerror(errno);
      return r;
    }
  ::fcntl(f.out[0], F_SETPIPE_SZ, kPage);
  ::fcntl(f.in[1], F_SETFL, O_NONBLOCK);

  std::vector<std::string> argstr{spec.program};
  argstr.insert(argstr.end(), spec.args.begin(), spec.args.end());
  const std::string fifo = spec.ack_log.empty() ? "" : spec.ack_log + ".fifo";
  if (!fifo.empty()) {
    ::unlink(fifo.c_str());
    if (::mkfifo(fifo.c_str(), 0600) != 0) {
      r.failure = fifo + ": mkfifo: " + std::strerror(errno);
      return r;
    }
    // Opened before the program opens it, so that its open does not wait.
    f.log = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (f.log < 0) {
      r.failure = fifo + ": " + std::strerror(errno);
      return r;
    }
    ::fcntl(f.log, F_SETPIPE_SZ, kPage);
    argstr.push_back("--ack-log");
    argstr.push_back(fifo);
  }
  std::vector<char*> argv;
  for (auto& a : argstr) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid == 0) exec_child(spec, argv.data(), f);
  if (pid < 0) {
    r.failure = std::string("fork: ") + std::strerror(errno);
    return r;
  }
  closefd(f.in[0]);
  closefd(f.out[1]);
  closefd(f.err[1]);
  Pacer pacer(spec, r, pid, f);
  pacer.run();
  if (!fifo.empty()) {
    ::unlink(fifo.c_str());
    std::ofstream(spec.ack_log, std::ios::binary | std::ios::trunc) << pacer.log();
  }
  return r;
}

} // namespace rz::test
