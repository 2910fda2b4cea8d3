#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/conutil.h"
#include "base/unwind.h"
#include "shell/shell.h"
#include "tests/support/fakes.h"

namespace rz::test {
namespace {

const std::string kHelp =
    "\nCommands:\n\n"
    "BADSECTOR t h s\t\tAdd indicated sector to AST\n"
    "CHANGE\t\t\tChange removable disk cartridge\n"
    "CLEARAST\t\tClear AST\n"
    "DISPLAY\t\t\tDisplay current parameters, bad sector list\n"
    "DRIVE n\t\t\tSelect drive n for subsequent operations\n"
    "DUMP t h s\t\tDump disk sector in hex\n"
    "FORMAT lunit\t\tFormat logical disk(s)\n"
    "INIT lunit\t\tInitialize logical disk(s) for MS-DOS\n"
    "SKEW n\t\t\tSet system area skew value\n"
    "RDCHK lunit\t\tRead only test for bad sectors of logical disk(s)\n"
    "WRTCHK lunit\t\tWrite/read test for bad sectors\n"
    "HELP\t\t\tDisplay this message\n"
    "EXIT\t\t\tExit from this program\n"
    "\n"
    "    lunit represents one or more logical unit numbers and may be specified\n"
    "    by listing the desired units separated by spaces.  ALL will cause all\n"
    "    logical units to be processed.\n";

const std::string kCmdErr = "\aCommand error\n";

TEST(Splitwords, Lines) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"DUMP 0 0 1", {"DUMP", "0", "0", "1"}},
      {"FORMAT ALL", {"FORMAT", "ALL"}},
      {"FORMAT  1", {"FORMAT", "1"}},            // no empty word between
      {"FORMAT\t \t1\t", {"FORMAT", "1"}},       // nor at the end
      {"FORMAT 1   ", {"FORMAT", "1"}},
      {"HELP", {"HELP"}},
      {"", {}},
      {"FORMAT 0 1 2 3 4 5 6 7 8 9 10", {"FORMAT", "0", "1", "2", "3", "4", "5", "6", "7", "8"}},
      {"A B C D E F G H I J\tK", {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}},
      {"A  B  C  D  E  F  G  H  I  J  K", {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}},
  };
  for (const auto& c : cases) {
    std::string buf = c.line;
    char* words[kMaxWords + 1] = {};
    int n = splitwords(buf.data(), words);
    std::vector<std::string> got(words, words + n);
    EXPECT_EQ(got, c.words) << c.line;
  }
}

TEST(Cmdfind, AbbreviationsAndTableOrder) {
  struct Case {
    const char* word;
    const char* pattern; // nullptr: no command
  };
  const Case cases[] = {
      {"B", "Badsector"},  {"BADSECTOR", "Badsector"}, {"C", "Clearast"}, {"CL", "Clearast"},
      {"CH", "CHange"},    {"CHA", "CHange"},           {"D", nullptr},    {"DI", "DIsplay"},
      {"DR", "DRive"},     {"DU", "DUmp"},              {"E", "Exit"},     {"EXI", "Exit"},
      {"EXITX", nullptr},  {"F", nullptr},              {"FO", "FOrmat"},  {"H", "Help"},
      {"I", nullptr},      {"IN", "INit"},              {"S", nullptr},    {"SK", "SKew"},
      {"W", "Wrtchk"},     {"R", "Rdchk"},              {"RDCHK", "Rdchk"}, {"CLEARASTS", nullptr},
      {"c", nullptr}, // words arrive upper-cased
  };
  for (const auto& c : cases) {
    const cmdent* e = cmdfind(c.word);
    if (c.pattern) {
      ASSERT_NE(e, nullptr) << c.word;
      EXPECT_STREQ(e->name, c.pattern) << c.word;
      EXPECT_NE(e->fn, nullptr) << c.word;
    } else {
      EXPECT_EQ(e, nullptr) << c.word << " gave " << e->name;
    }
  }
}

// The command loop on a scripted console, without set-up: only commands
// that need no disk are given to it.
struct Loop : FakeSeams {
  explicit Loop(std::string input) : FakeSeams(std::move(input)) { st.brkstate = 1; }
  // Runs the loop to its end; gives the exit status.
  int run() {
    try {
      cmdloop(st);
    } catch (const ProgramEnd& e) {
      return e.status;
    }
    return -1;
  }
};

TEST(Cmdloop, Transcripts) {
  struct Case {
    const char* name;
    std::string input;
    std::string out, err;
  };
  const std::string long200 = "help" + std::string(123, ' ') + std::string(73, 'Z') + "\n";
  const std::string over127 = std::string(130, 'H') + "\nexit\n";
  const Case cases[] = {
      {"exit", "exit\n", "\nCmd: ", ""},
      {"exi", "exi\n", "\nCmd: ", ""},
      {"e with arguments", "e 1 2\n", "\nCmd: ", ""},
      {"help", "help\nexit\n", "\nCmd: " + kHelp + "\nCmd: ", ""},
      {"h in mixed case", "hElP\nexit\n", "\nCmd: " + kHelp + "\nCmd: ", ""},
      {"d and exitx", "d\nexitx\nexit\n", "\nCmd: \nCmd: \nCmd: ", kCmdErr + kCmdErr},
      {"empty lines ask again at once", "\n \t \n  exit\n", "\nCmd: Cmd: Cmd: ", ""},
      {"leading blanks", "   \thelp\nexit\n", "\nCmd: " + kHelp + "\nCmd: ", ""},
      // The first 127 characters are HELP and blanks; the Zs beyond are
      // read and dropped, and the next line is a command of its own.
      {"200-character line", long200 + "exit\n", "\nCmd: " + kHelp + "\nCmd: ", ""},
      {"over-long word", over127, "\nCmd: \nCmd: ", kCmdErr},
      {"end of input", "", "\nCmd: \n", ""},
      {"end of input after a command", "help\n", "\nCmd: " + kHelp + "\nCmd: \n", ""},
      {"end of input after blanks", "   \n", "\nCmd: Cmd: \n", ""},
      {"end of input in a line", "hel", "\nCmd: " + kHelp + "\nCmd: \n", ""},
  };
  for (const auto& c : cases) {
    Loop t(c.input);
    EXPECT_EQ(t.run(), 0) << c.name;
    EXPECT_EQ(t.con.out(), c.out) << c.name;
    EXPECT_EQ(t.con.err(), c.err) << c.name;
    // EXIT (and the end of input) put the saved checking state back.
    EXPECT_EQ(t.brk.history, std::vector<uint8_t>{1}) << c.name;
  }
}

TEST(Cmdloop, BreakAtThePromptGivesALineEndAndAFreshPrompt) {
  Loop t("exit\n");
  t.con.break_at(0, &t.brk);
  EXPECT_EQ(t.run(), 0);
  EXPECT_EQ(t.con.out(), "\nCmd: \nCmd: ");
  EXPECT_EQ(t.con.err(), "");
  EXPECT_TRUE(t.brk.armed);
}

TEST(Cmdloop, BreakInTheMiddleOfALineDropsWhatWasTyped) {
  // The break comes after "he"; the rest "lp" is read as a new line,
  // which is no command.
  Loop t("help\nexit\n");
  t.con.break_at(2, &t.brk);
  EXPECT_EQ(t.run(), 0);
  EXPECT_EQ(t.con.out(), "\nCmd: \nCmd: \nCmd: ");
  EXPECT_EQ(t.con.err(), kCmdErr);
}

TEST(Cmdloop, ExitWithoutAValidAstTouchesNoDisk) {
  Loop t("exit\n");
  t.st.astvalid = 0;
  t.st.bus = nullptr; // any disk access would crash
  EXPECT_EQ(t.run(), 0);
}

TEST(Cmdabort, ReportsAndUnwindsWithCodeTwo) {
  Loop t("");
  try {
    cmdabort(t.st, "Can't write FAT");
    FAIL() << "cmdabort returned";
  } catch (const Unwind& u) {
    EXPECT_EQ(u.code, 2);
  }
  EXPECT_EQ(t.con.err(), "\aCan't write FAT\n");
}

TEST(Chkbrk, TakesAPendingBreakOnce) {
  Loop t("");
  t.brk.arm();
  EXPECT_NO_THROW(chkbrk(t.st));
  t.brk.pending = 1;
  try {
    chkbrk(t.st);
    FAIL() << "no unwind";
  } catch (const Unwind& u) {
    EXPECT_EQ(u.code, 1);
  }
  EXPECT_NO_THROW(chkbrk(t.st));
}

TEST(Chkbrk, ABreakBeforeArmingIsNotTaken) {
  // Before the command loop arms the handler a break is not intercepted.
  Loop t("");
  t.brk.pending = 1;
  EXPECT_NO_THROW(chkbrk(t.st));
}

} // namespace
} // namespace rz::test
