// The whole program in-process on the emulated machine: start-up, set-up
// and the loop, and what EXIT leaves on the disk.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/session.h"

namespace rz::test {
namespace {

// A console that records a break once a given number of input bytes has
// been read, as a Ctrl-C typed right after a line would.
class BreakAfterInput : public ScriptConsole {
 public:
  BreakAfterInput(std::string input, std::size_t after, FakeBreak* brk)
      : ScriptConsole(std::move(input)), after_(after), brk_(brk) {}
  int getc() override {
    int c = ScriptConsole::getc();
    if (consumed() == after_ && brk_) {
      ++brk_->pending;
      brk_ = nullptr;
    }
    return c;
  }

 private:
  std::size_t after_;
  FakeBreak* brk_;
};

const std::string kSetup = "\n\n\n\n1\n\n\n"; // every default, drive type 1
const std::string kBanner =
    "\n       Hard Disk Utility Program Version 3.4  (11/13/85)\n"
    "rivuzaz: hard disk preparation for MS-DOS - format, surface check, bad sectors\n\n"
    "Program configuration:\n"
    "            \n"
    "\tMS-DOS version All Operating System\n"
    "\t          KVX Hard Disk System\n\n";

// One 20 x 2 disk in one logical unit after the alternate track.
struct Small {
  explicit Small(std::string input) : s(std::move(input)) {
    disk = s.image("disk0.img", 20, 2);
    write_file(s.dir / "RIVUZAZ.CNF", "SMALL 20x2:19:10:19:1:5:1\n-1:0:4\n0\n");
  }
  Session s;
  std::string disk;
};

// The entries of the table record in block 0, or -1 when there is none.
int ast_entries(const std::string& disk) {
  std::vector<uint8_t> b0 = read_block(disk, 0);
  if (b0[0] != 0x3B || b0[1] != 0x6D) return -1;
  return b0[51];
}

// Whether sector 5 of cylinder 10, head 1 is flagged bad in its track.
bool marked(const std::string& disk) {
  TrackFormat trk = track_of(disk, 10, 1);
  int k = trk.slot_of(5);
  return k >= 0 && trk.ids[k].flag == 0x80;
}

TEST(Startup, BannerThenSetUp) {
  Small t(kSetup + "exit\n");
  EXPECT_EQ(t.s.run(), 0);
  EXPECT_EQ(t.s.out().substr(0, kBanner.size()), kBanner);
  EXPECT_EQ(t.s.out().substr(kBanner.size(), 11), "Hexadecimal");
}

TEST(Startup, AnUnwindDuringSetUpEndsWithStatusTwo) {
  // A break that reaches the program before the loop arms its handler
  // (the real signal would end the program by its default action).
  Small t(kSetup + "exit\n");
  t.s.brk.arm();
  t.s.con.break_at(2, &t.s.brk);
  EXPECT_EQ(t.s.run(), 2);
  EXPECT_EQ(t.s.err(), "");
  EXPECT_EQ(t.s.out().find("Cmd: "), std::string::npos);
}

const std::string kMakeValid = "format all\nyes\nclearast\nbadsector 10 1 5\n";

TEST(Exit, SavesAValidTableWithItsSectorsMarked) {
  struct Case {
    const char* name;
    std::string end; // how the session ends
  };
  const Case cases[] = {{"EXIT", "exit\n"}, {"end of input", ""}};
  for (const auto& c : cases) {
    Small t(kSetup + kMakeValid + c.end);
    EXPECT_EQ(t.s.run(), 0) << c.name;
    t.s.close();
    EXPECT_EQ(ast_entries(t.disk), 1) << c.name;
    EXPECT_TRUE(marked(t.disk)) << c.name;
    EXPECT_EQ(t.s.brk.history.back(), 0) << c.name << ": checking put back";
  }
}

TEST(Exit, ABreakDuringTheSaveAbandonsItAndStillEndsWithZero) {
  const std::string input = kSetup + kMakeValid + "exit\n";
  Small t(input);
  BreakAfterInput con(input, input.size(), &t.s.brk);
  t.s.wire();
  t.s.st.con = &con;
  EXPECT_EQ(t.s.run(), 0);
  t.s.close();
  // The break is taken at the save's first console call, which comes
  // after the record: the table is saved, its track is left unmarked.
  EXPECT_EQ(ast_entries(t.disk), 1);
  EXPECT_FALSE(marked(t.disk));
  EXPECT_EQ(t.s.brk.history.back(), 0);
}

TEST(Exit, WithoutAValidTableLeavesBlockZeroAlone) {
  Small t(kSetup + "exit\n");
  EXPECT_EQ(t.s.run(), 0);
  EXPECT_EQ(t.s.st.astvalid, 0);
  t.s.close();
  EXPECT_EQ(ast_entries(t.disk), -1);
  EXPECT_EQ(t.s.brk.history.back(), 0);
}

} // namespace
} // namespace rz::test
