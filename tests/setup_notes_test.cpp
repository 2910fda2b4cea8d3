// What set-up tells on its own (a kept copy put back or set aside, a drive
// type that is not the disk's) stays on a terminal: it comes after the
// last clear screen of set-up, not before it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/prepared_disk.h"
#include "tests/support/session.h"

namespace rz::test {
namespace {

using ::testing::HasSubstr;

constexpr const char* kClear = "\x1b[H\x1b[2J";

TEST(SetupNotes, ComeAfterTheLastClearScreen) {
  // Unit 0's type is "THREE UNIT 30x4" on a disk of 40 cylinders.
  Session s("\n\ncmd_disks.cnf\n1\n\n\nEXIT\n");
  copy_source_file("commands/testdata/cmd_disks.cnf", s.dir / "cmd_disks.cnf");
  std::string img = prepared_disk(s.dir / "disk.img");
  plant_kept_copy(img, false);
  s.opt.disk0 = {img};
  TerminalConsole term("\n\ncmd_disks.cnf\n1\n\n\nEXIT\n");
  s.wire();
  s.st.con = &term;
  ASSERT_EQ(s.run(), 0) << term.err();

  const std::string& screen = term.screen();
  const size_t clear = screen.rfind(kClear);
  ASSERT_NE(clear, std::string::npos);
  const std::string shape = "rivuzaz: " + img + " has 40 cylinders and 4 heads; type \"THREE UNIT 30x4\" has 30 and 4\n";
  EXPECT_THAT(screen.substr(clear), HasSubstr(shape));
  EXPECT_THAT(screen.substr(clear), HasSubstr("Set aside the copy kept beside the disk of unit 0 as "));
  // Each said once, and before the help text, at the top of the screen.
  EXPECT_EQ(term.err().find(shape), term.err().rfind(shape));
  EXPECT_LT(screen.find(shape, clear), screen.find("Commands:", clear));
}

// A set-up that ends early still tells what it held.
TEST(SetupNotes, ShownWhenSetupEndsEarly) {
  Session s("\n\ncmd_disks.cnf\n1\n");
  copy_source_file("commands/testdata/cmd_disks.cnf", s.dir / "cmd_disks.cnf");
  s.image("disk.img", 40, 2);
  TerminalConsole term("\n\ncmd_disks.cnf\n1\nYES\n");
  s.wire();
  s.st.con = &term;
  s.run();
  EXPECT_THAT(term.err(), HasSubstr("has 40 cylinders and 2 heads; type \"THREE UNIT 30x4\" has 30 and 4\n"));
}

} // namespace
} // namespace rz::test
