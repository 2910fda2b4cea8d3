#include <gtest/gtest.h>

#include "tests/support/fakes.h"

namespace rz::test {
namespace {

TEST(ScriptConsole, GivesInputThenEofAndTheBreakOnce) {
  FakeBreak brk;
  brk.arm();
  ScriptConsole con("ab");
  con.break_at(1, &brk);
  EXPECT_EQ(con.getc(), 'a');
  EXPECT_EQ(con.getc(), Console::kIntr);
  EXPECT_TRUE(brk.take());
  EXPECT_FALSE(brk.take());
  EXPECT_EQ(con.getc(), 'b');
  EXPECT_EQ(con.getc(), Console::kEof);
}

} // namespace
} // namespace rz::test
