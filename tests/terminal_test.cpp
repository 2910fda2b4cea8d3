// The program at a terminal, through a pseudo-terminal: the prompt takes
// line editing, the history of the session's commands and Tab completion
// of the command words; prepare shows its progress line.
#include <gtest/gtest.h>

#include "tests/support/child.h"
#include "tests/support/pty_child.h"
#include "tests/support/session.h"

namespace rz::test {
namespace {

const std::string kProgram = std::string(kBinaryDir) + "/rivuzaz";

TEST(Terminal, ThePromptEditsRecallsAndCompletes) {
  TempDir dir;
  copy_source_file("RIVUZAZ.CNF", dir / "RIVUZAZ.CNF");
  make_image(dir / "d.img", 306, 4);
  PtyChild c(kProgram, {"--disk0", "d.img"}, dir.path());
  for (const char* answer : {"\r", "\r", "\r", "6\r", "\r", "\r"}) {
    ASSERT_TRUE(c.wait_for(": ")) << c.screen();
    c.type(answer);
  }
  ASSERT_TRUE(c.wait_for("Exit from this program")) << c.screen(); // set-up's help
  ASSERT_TRUE(c.wait_for("Cmd: ")) << c.screen();

  c.type("HELX\x7fP\r"); // a Backspace corrects the last letter
  ASSERT_TRUE(c.wait_for("Exit from this program")) << c.screen();
  ASSERT_TRUE(c.wait_for("Cmd: ")) << c.screen();
  c.type("\x1b[A\r"); // the up arrow brings HELP back
  ASSERT_TRUE(c.wait_for("Exit from this program")) << c.screen();
  ASSERT_TRUE(c.wait_for("Cmd: ")) << c.screen();

  c.type("WRT\t"); // the editor adds the rest of the word after its cursor move
  ASSERT_TRUE(c.wait_for("CHK")) << c.screen();
  c.type(" 0\r"); // only WRTCHK asks before it checks
  ASSERT_TRUE(c.wait_for("Are you sure (YES/NO) [NO]: ")) << c.screen();
  c.type("\r");
  ASSERT_TRUE(c.wait_for("Cmd: ")) << c.screen();
  c.type("EXIT\r");
  EXPECT_EQ(c.wait_exit(), 0) << c.screen();
}

TEST(Terminal, PrepareShowsItsProgressLine) {
  TempDir dir;
  copy_source_file("RIVUZAZ.CNF", dir / "RIVUZAZ.CNF");
  PtyChild c(kProgram, {"prepare", "d.img", "--type", "10MB 306x4", "--init"}, dir.path());
  EXPECT_EQ(c.wait_exit(), 0) << c.screen();
  for (const char* shown : {"\rFORMAT ALL  unit 0  cyl ", "\rRDCHK ALL  unit 0  cyl 305/306  [############]",
                            "  drive 0:0", "\r\x1b[K", "1 logical unit, 20774 sectors checked"})
    EXPECT_NE(c.screen().find(shown), std::string::npos) << shown << "\n" << c.screen();
}

} // namespace
} // namespace rz::test
