// The programs run one after the other on one image, as a script runs
// them: each finds the image free as soon as the one before has been
// reaped, however that one ended. The image's data is mapped with huge
// pages asked for, and the kernel (khugepaged) may hold a program's open
// file for a while after the program is gone: a lock left to go with that
// file made a successor fail now and then.
//
// More runs by hand: tests_tests --gtest_filter='ChainedRuns.*' --gtest_repeat=20
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "tests/support/child.h"
#include "tests/support/paced_child.h"
#include "tests/support/session.h"

namespace rz::test {
namespace {

namespace fs = std::filesystem;

// Large enough for the data to be mapped in 2 MB pieces.
constexpr const char* kCnf = "CHAIN 128x4:127:128:127:3:0:2\n-1:0:16\n0\n";
constexpr const char* kSetup = "\n\n\n1\n\n\n";

// A folder with the configuration and a new image d.img.
struct Disk {
  Disk() {
    write_file(dir / "RIVUZAZ.CNF", kCnf);
    make_image(dir / "d.img", 128, 4);
  }
  TempDir dir;
};

ChildSpec tool_show(const Disk& d) {
  ChildSpec c;
  c.program = std::string(kBinaryDir) + "/rivuzaz-disk";
  c.args = {"show", "d.img"};
  c.cwd = d.dir.path();
  return c;
}

// A descriptor of the open file the process `pid` holds on `path`, taken
// from outside (pidfd_getfd), as khugepaged takes a reference while it
// scans a mapped file; -1 with errno when it cannot be had.
int borrow_open_file(int pid, const std::string& path) {
  const fs::path want = fs::canonical(path);
  const int pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) return -1;
  int fd = -1;
  errno = ENOENT;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
    if (fs::read_symlink(e.path(), ec) == want) {
      fd = int(::syscall(SYS_pidfd_getfd, pidfd, std::stoi(e.path().filename().string()), 0));
      break;
    }
  const int err = errno;
  ::close(pidfd);
  errno = err;
  return fd;
}

// A reference to the image's open file that outlives the program keeps no
// lock once the program has ended its own way: the lock is dropped by
// name, not left to go with the last reference.
TEST(ChainedRuns, AnOpenFileOutlivingTheProgramKeepsNoLock) {
  struct Row {
    const char* name;
    std::string before, wait_for, after;
    int status;
  };
  const Row rows[] = {
      {"EXIT", kSetup, "Cmd: ", "EXIT\n", 0},
      {"the end of input", kSetup, "Cmd: ", "", 0},
      {"a set-up that cannot go on", "\n\n", "filename [RIVUZAZ.CNF]: ", "NONE.CNF\n", 2},
  };
  Disk d;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    int borrowed = -1, borrow_errno = 0;
    ChildSpec c;
    c.program = std::string(kBinaryDir) + "/rivuzaz";
    c.args = {"--disk0", "d.img"};
    c.cwd = d.dir.path();
    c.input = r.before;
    c.steps = {{r.wait_for, false, r.after}};
    c.steps[0].call = [&](int pid) {
      borrowed = borrow_open_file(pid, d.dir / "d.img");
      borrow_errno = errno;
    };
    ChildResult s = run_child(c);
    if (borrowed < 0 && (borrow_errno == ENOSYS || borrow_errno == EPERM))
      GTEST_SKIP() << "another process's descriptors cannot be had here: " << std::strerror(borrow_errno);
    ASSERT_GE(borrowed, 0) << std::strerror(borrow_errno);
    EXPECT_TRUE(s.exited && s.status == r.status) << s.describe() << "\n" << s.err;
    ChildResult t = run_child(tool_show(d));
    ::close(borrowed);
    EXPECT_TRUE(t.exited && t.status == 0) << t.describe() << "\n" << t.err;
  }
}

// Each way a session ends, many times over (a program killed cannot drop
// its lock: the next one waits for the kernel to let go of it).
TEST(ChainedRuns, TheNextProgramFindsTheImageFree) {
  struct Ending {
    const char* name;
    std::string input;
    int signal;  // sent at the first prompt (input kept open), or 0
    bool exited; // how the session must end
    int status;
  };
  const Ending endings[] = {
      {"EXIT, saving the table", std::string(kSetup) + "DISPLAY\nEXIT\n", 0, true, 0},
      {"the end of input", std::string(kSetup) + "DISPLAY\n", 0, true, 0},
      {"a set-up that cannot go on", "\n\nNONE.CNF\n", 0, true, 2},
      {"killed at the prompt", kSetup, SIGKILL, false, SIGKILL},
  };
  Disk d;
  PacedSpec session;
  session.program = std::string(kBinaryDir) + "/rivuzaz";
  session.args = {"--disk0", "d.img"};
  session.cwd = d.dir.path();
  session.input = std::string(kSetup) + "CLEARAST\nEXIT\n";
  PacedResult cleared = run_paced(session);
  ASSERT_TRUE(cleared.exited && cleared.status == 0) << cleared.describe() << "\n" << cleared.err;

  constexpr int kRuns = 500; // of each ending, each followed by the tool
  const ChildSpec show = tool_show(d);
  // Refusals by the program refused and the ending of the session.
  std::map<std::string, int> refused;
  for (int run = 0; run < kRuns; ++run) {
    for (const Ending& e : endings) {
      PacedSpec s = session;
      s.input = e.input;
      s.keep_input_open = e.signal != 0;
      if (e.signal) s.triggers = {{"Cmd: ", 0, e.signal}};
      PacedResult r = run_paced(s);
      if (r.err.find("in use by another process") != std::string::npos) {
        ++refused[std::string("rivuzaz after the tool, before ") + e.name];
        continue;
      }
      ASSERT_TRUE(r.exited == e.exited && r.status == e.status) << e.name << ": " << r.describe() << "\n" << r.err;
      ChildResult t = run_child(show);
      if (t.err.find("in use by another process") != std::string::npos) {
        ++refused[std::string("the tool after ") + e.name];
        continue;
      }
      ASSERT_TRUE(t.exited && t.status == 0) << e.name << ": " << t.describe() << "\n" << t.err;
    }
  }
  for (const auto& [what, n] : refused) ADD_FAILURE() << n << " refusals of " << what;
}

} // namespace
} // namespace rz::test
