#include "platform/sigint_break.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>

#include "platform/std_console.h"

namespace rz {
namespace {

bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

TEST(SigintBreak, RecordsEachBreakUntilTaken) {
  SigintBreak brk;
  brk.arm();
  EXPECT_FALSE(brk.take());
  EXPECT_FALSE(readable(brk.wakefd()));
  std::raise(SIGINT);
  std::raise(SIGINT);
  EXPECT_TRUE(readable(brk.wakefd()));
  EXPECT_TRUE(brk.take());
  EXPECT_TRUE(readable(brk.wakefd())) << "one break still waits";
  EXPECT_TRUE(brk.take());
  EXPECT_FALSE(brk.take());
  EXPECT_FALSE(readable(brk.wakefd()));
}

TEST(SigintBreak, CheckingStateStartsOffAndIsKept) {
  SigintBreak brk;
  EXPECT_EQ(brk.getstate(), 0);
  brk.setstate(1);
  EXPECT_EQ(brk.getstate(), 1);
}

TEST(StdConsole, ARecordedBreakEndsAReadAtOnce) {
  // A break recorded before the read began must not leave the read
  // waiting for a line.
  SigintBreak brk;
  brk.arm();
  StdConsole con(brk.wakefd());
  std::raise(SIGINT);
  EXPECT_EQ(con.getc(), Console::kIntr);
  EXPECT_TRUE(brk.take());
}

} // namespace
} // namespace rz
