#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "ast/astrec.h"
#include "emu/disk_defs.h"
#include "platform/le.h"
#include "tests/support/driver_view.h"
#include "tests/support/fakes.h"
#include "tests/support/kill_points.h"
#include "tests/support/session.h"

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

// Block 0 decides where the driver reads a sector: entry i from block
// i + 1, everything else in place, and nothing redirected when the record
// is not one the driver takes.
TEST(DriverView, ReadsListedSectorsFromTheirAlternates) {
  TempDir dir;
  const std::string img = dir / "d.img";
  make_image(img, 4, 2);
  auto put = [&](int64_t block, const std::vector<uint8_t>& bytes) {
    std::fstream f(img, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(block * kSectorSize);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  auto filled = [](uint8_t v) { return std::vector<uint8_t>(kSectorSize, v); };
  for (int64_t b = 1; b < 4 * 2 * kSectorsPerTrack; ++b) put(b, filled(uint8_t(b)));
  // Cylinder 2 head 1 sector 5 is block 90; cylinder 3 head 0 sector 0 is block 102.
  auto record = [](uint16_t magic, uint8_t count) {
    std::vector<uint8_t> r(kSectorSize, 0);
    w16l(r.data() + kRecMagic, magic);
    r[kRecCount] = count;
    const uint8_t entries[] = {2, 0, 1, 5, 3, 0, 0, 0};
    std::copy(std::begin(entries), std::end(entries), r.begin() + kRecEntries);
    return r;
  };
  struct Row {
    const char* name;
    std::vector<uint8_t> block0;
    bool redirected;
  };
  const Row rows[] = {
      {"a record of two entries", record(kAstMagic, 2), true},
      {"another magic number", record(0x6D3C, 2), false},
      {"more entries than the alternates", record(kAstMagic, 17), false},
  };
  std::vector<DriverView> views;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    put(0, row.block0);
    const DriverView& v = views.emplace_back(driver_view(img, 2, table_capacity(1)));
    const std::hash<std::string_view> h;
    auto hash_of = [&](uint8_t fill) { return h(std::string(kSectorSize, char(fill))); };
    ASSERT_EQ(v.sectors.size(), 136u);
    EXPECT_EQ(v.record, row.redirected);
    EXPECT_EQ(v.sectors[90], hash_of(row.redirected ? 1 : 90));
    EXPECT_EQ(v.sectors[102], hash_of(row.redirected ? 2 : 102));
    EXPECT_EQ(v.sectors[91], hash_of(91));
  }
  EXPECT_EQ(changed_blocks(views[0], views[1], 0, 135), (std::vector<int64_t>{0, 90, 102}));
  EXPECT_EQ(changed_blocks(views[0], views[1], 1, 89), std::vector<int64_t>{});
}

// The spread keeps every call of the last command, the first and last
// call of each earlier one, and stays near the budget.
TEST(KillPoints, ASpreadKeepsTheLastCommandWholeAndEveryCommandsEnds) {
  std::vector<KillPoint> calls;
  for (long n = 1; n <= 1000; ++n) calls.push_back({"pwrite64", n, n <= 10 ? 1 : n <= 950 ? 2 : 3});
  EXPECT_EQ(pick_points(calls, 2000).size(), 1000u);
  const std::vector<KillPoint> picked = pick_points(calls, 100);
  std::vector<long> got;
  for (const KillPoint& k : picked) got.push_back(k.nth);
  EXPECT_LE(picked.size(), 110u);
  for (long n : {1L, 10L, 11L, 950L}) EXPECT_NE(std::find(got.begin(), got.end(), n), got.end()) << n;
  for (long n = 951; n <= 1000; ++n) EXPECT_NE(std::find(got.begin(), got.end(), n), got.end()) << n;
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
}

// The kill point counts as it lists. Killed before any listed call, a
// format of a small disk has written exactly the acknowledgement lines
// listed before that call; told a count past the last, it runs to the end.
TEST(KillPoints, AKillStopsJustBeforeTheListedCall) {
  TempDir disk;
  write_file(disk / "RIVUZAZ.CNF", "SMALL 10x2:9:5:9:1:0:2\n-1:0:2\n0\n");
  make_image(disk / "a.img", 10, 2, true);
  // The session in a folder of its own, on a copy of the disk, and the
  // lines it left in the acknowledgement log.
  struct Run {
    ChildResult result;
    long acked = 0;
  };
  const auto session = [&](const std::function<ChildResult(const ChildSpec&)>& how) {
    TempDir work;
    for (const char* name : {"RIVUZAZ.CNF", "a.img", "a.img.json", "a.img.trk"})
      std::filesystem::copy_file(disk / name, work / name);
    ChildSpec c;
    c.program = std::string(kBinaryDir) + "/rivuzaz";
    c.args = {"--disk0", work / "a.img", "--ack-log", work / "ack.log"};
    c.cwd = work.path();
    c.input = "\n\n\n1\n\n\nCLEARAST\nFORMAT ALL\nYES\nEXIT\n";
    Run r{how(c)};
    std::ifstream log(work / "ack.log");
    r.acked = std::count(std::istreambuf_iterator<char>(log), {}, '\n');
    return r;
  };

  CallTrace trace;
  const Run whole = session([&](const ChildSpec& c) { return (trace = trace_file_calls(c)).run; });
  ASSERT_EQ(trace.failure, "");
  ASSERT_TRUE(whole.result.exited && whole.result.status == 0) << whole.result.describe() << whole.result.err;
  ASSERT_GE(whole.acked, 40); // two for each of the 20 tracks formatted
  std::vector<std::string> wrong(trace.calls.size());
  run_parallel(trace.calls.size(), 4, [&](size_t i) {
    const KillPoint& k = trace.calls[i];
    const long before = std::count_if(trace.calls.begin(), trace.calls.begin() + long(i),
                                      [](const KillPoint& c) { return c.call == "ack"; });
    const Run r = session([&](const ChildSpec& c) { return run_killed(c, k); });
    if (r.result.exited || r.result.status != SIGKILL || r.acked != before)
      wrong[i] = k.describe() + ": " + r.result.describe() + ", " + std::to_string(r.acked) + " lines, not " +
                 std::to_string(before) + "\n";
  });
  std::string report;
  for (const std::string& w : wrong) report += w;
  EXPECT_EQ(report, "");

  const Run past = session([&](const ChildSpec& c) { return run_killed(c, {"ack", whole.acked + 1}); });
  EXPECT_TRUE(past.result.exited && past.result.status == 0) << past.result.describe();
  EXPECT_EQ(past.acked, whole.acked);
}

} // namespace
} // namespace rz::test
