// Runs a program on a pseudo-terminal, for tests of what it does at a
// terminal: keys typed in, the screen's bytes out.
//
//   PtyChild c(kBinaryDir + std::string("/rivuzaz"), {"--disk0", "d.img"}, dir);
//   ASSERT_TRUE(c.wait_for("Cmd: "));
//   c.type("HELP\r");
//
// Every wait has a limit, so a program that stops answering fails its
// test instead of hanging the suite.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace rz::test {

class PtyChild {
 public:
  PtyChild(const std::string& program, const std::vector<std::string>& args, const std::string& cwd);
  ~PtyChild(); // kills the child if it still runs
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  // Reads until `text` shows after what the last wait found; false after
  // the limit or when the child has gone.
  bool wait_for(const std::string& text, int limit_seconds = 30);
  void type(const std::string& keys);
  // The exit status, or -1 when the child did not exit within the limit.
  int wait_exit(int limit_seconds = 30);
  // Everything the child wrote so far.
  const std::string& screen() const { return screen_; }

 private:
  bool read_some(int ms);
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string screen_;
  size_t seen_ = 0;
};

} // namespace rz::test
