// What INIT writes to a sector listed (or taken off the table) since the
// last save is where the companion driver reads it under the record on
// disk, whether or not the table in memory is ever saved.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <csignal>

#include "emu/disk_defs.h"
#include "tests/support/child.h"
#include "tests/support/driver_view.h"
#include "tests/support/session.h"

namespace rz::test {
namespace {

constexpr const char* kSetup = "\n\n\n1\n\n\n";
// A removable disk of two units behind two alternate tracks.
constexpr const char* kCnf = "CART 30x4:29:15:29:3:5:2\n60:0:1\n-1:0:4\n0\n";

int run(const std::string& img, const std::string& commands) {
  Session s(kSetup + commands);
  write_file(s.dir / "RIVUZAZ.CNF", kCnf);
  s.opt.disk0 = {img};
  return s.run();
}

// The program on img, given `commands` (the answers to their questions
// among them) and then the signal at the prompt after the last of them,
// the `cmds`-th; 0 (no signal): the session ends as EXIT ends it.
void run_until(const std::string& dir, const std::string& img, const std::string& commands, int cmds, int sig) {
  if (sig == 0) {
    run(img, commands);
    return;
  }
  write_file(dir + "/RIVUZAZ.CNF", kCnf);
  ChildSpec c;
  c.program = std::string(kBinaryDir) + "/rivuzaz";
  c.args = {"--disk0", img};
  c.cwd = dir;
  c.input = kSetup + commands;
  c.time_limit_seconds = 20;
  for (int i = 0; i <= cmds; ++i) {
    ChildStep step;
    step.wait_for = "Cmd: ";
    c.steps.push_back(step);
  }
  c.steps.back().sig = sig;
  ChildResult r = run_child(c);
  ASSERT_TRUE(!r.exited && !r.timed_out && r.status == sig) << r.describe() << r.err;
}

// The block holding the volume label `label` as the driver reads the
// disk, or -1.
int64_t label_block(const std::string& img, const std::string& label) {
  std::vector<uint8_t> all;
  for (int64_t b = 0; b < 30 * 4 * 17; ++b) {
    std::vector<uint8_t> d = read_block(img, b);
    if (std::memcmp(d.data(), (label + std::string(11 - label.size(), ' ')).data(), 11) == 0 && d[11] == 0x08)
      return b;
  }
  return -1;
}

// The sector the driver reads for block b, under the record in block 0.
std::vector<uint8_t> as_driver_reads(const std::string& img, int64_t b) {
  std::vector<uint8_t> rec = read_block(img, 0);
  const int n = rec[51];
  for (int i = 0; i < n; ++i) {
    const uint8_t* e = rec.data() + 52 + 4 * i;
    const int64_t listed = ((int64_t(e[0] | e[1] << 8) * 4) + e[2]) * 17 + e[3];
    if (listed == b) return read_block(img, i + 1);
  }
  return read_block(img, b);
}

TEST(UnsavedEntries, WhatInitWroteIsWhereTheDriverReadsItAfterTheTableIsDropped) {
  struct Case {
    const char* name;
    std::string ending; // after the second INIT
    int sig;            // at the prompt after it
  };
  const Case cases[] = {
      {"CHANGE drops the unsaved entry", "CHANGE\n\nEXIT\n", 0},
      {"killed at the prompt", "", SIGKILL},
      {"SIGTERM at the prompt", "", SIGTERM},
      {"SIGHUP at the prompt", "", SIGHUP},
      {"EXIT saves it", "EXIT\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string img = dir / "cart.img";
    make_image(img, 30, 4, true);
    ASSERT_EQ(run(img, "FORMAT ALL\nYES\nCLEARAST\nINIT 0\nYES\nOLD\nEXIT\n"), 0);
    const int64_t dir0 = label_block(img, "OLD");
    ASSERT_GT(dir0, 17 * 2);
    const int cyl = int(dir0 / 68), head = int(dir0 / 17 % 4), sec = int(dir0 % 17);
    add_defect(img, cyl, head, sec, DefectKind::correctable);
    run_until(dir.path(), img, "RDCHK 0\nINIT 0\nYES\nNEW\n" + c.ending, 2, c.sig);
    const std::vector<uint8_t> seen = as_driver_reads(img, dir0);
    EXPECT_EQ(std::string(seen.begin(), seen.begin() + 3), "NEW");
  }
}

// FORMAT takes a saved entry off the table; INIT writes the sector; the
// record on disk still sends the driver to the entry's old alternate
// until the save.
TEST(UnsavedEntries, WhatInitWroteOverASectorFormatTookOffIsWhereTheDriverReadsIt) {
  for (int sig : {SIGKILL, 0}) {
    SCOPED_TRACE(sig ? "killed before a save" : "saved");
    TempDir dir;
    const std::string img = dir / "cart.img";
    make_image(img, 30, 4, true);
    ASSERT_EQ(run(img, "FORMAT ALL\nYES\nCLEARAST\nINIT 0\nYES\nOLD\nEXIT\n"), 0);
    const int64_t dir0 = label_block(img, "OLD");
    const int cyl = int(dir0 / 68), head = int(dir0 / 17 % 4), sec = int(dir0 % 17);
    ASSERT_EQ(run(img, "BADSECTOR " + std::to_string(cyl) + " " + std::to_string(head) + " " +
                           std::to_string(sec) + "\nEXIT\n"),
              0);
    ASSERT_EQ(read_block(img, 0)[51], 1);
    run_until(dir.path(), img, "FORMAT 0\nYES\nINIT 0\nYES\nNEW\n", 2, sig);
    const std::vector<uint8_t> seen = as_driver_reads(img, dir0);
    EXPECT_EQ(std::string(seen.begin(), seen.begin() + 3), "NEW");
  }
}

} // namespace
} // namespace rz::test
