// Nothing lost, whatever ends a session. A disk with files on every unit
// and saved table entries; then sessions killed before each of their file
// writes and before and after each sector they write, or ended by a signal
// at the prompt or by a closed output. After
// each, a new session starts on the disk and leaves; the disk must load,
// and every sector the session was not itself rewriting must read as the
// companion driver read it before.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "emu/disk_defs.h"
#include "emu/disk_image.h"
#include "platform/file_io.h"
#include "tests/support/ack_log_check.h"
#include "tests/support/child.h"
#include "tests/support/driver_view.h"
#include "tests/support/kill_points.h"
#include "tests/support/paced_child.h"
#include "tests/support/session.h"

namespace rz::test {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = std::string(kBinaryDir) + "/rivuzaz";
const std::string kTool = std::string(kBinaryDir) + "/rivuzaz-disk";

// Set-up answers: base, drive count and file name by default, drive type
// 1, no driver and no power-down file update.
constexpr const char* kSetup = "\n\n\n1\n\n\n";

// 60 cylinders of 4 heads: two alternate tracks, then four units. Unit 1,
// which WRTCHK rewrites, is small so that every write of it is a point.
constexpr int kCylinders = 60, kHeads = 4, kAltTracks = 2;
constexpr const char* kCnf = "SWEEP 60x4:59:30:59:3:0:2\n60:0:2\n20:0:2\n60:0:2\n-1:0:2\n0\n";
struct Unit {
  int first, tracks; // counted in tracks from cylinder 0, head 0
};
constexpr Unit kUnits[] = {{2, 60}, {62, 20}, {82, 60}, {142, 98}};
constexpr int kUnitCount = 4;
constexpr int64_t kFirstBlock = int64_t(kAltTracks) * kSectorsPerTrack;
constexpr int64_t kLastBlock = int64_t(kCylinders) * kHeads * kSectorsPerTrack - 1;

// One file of this size on each unit fills its blocks 9 to 204 (tracks 0
// to 12).
constexpr size_t kFileBytes = 100000;

// A sector named by its unit, the track within the unit and the sector.
struct Spot {
  int unit, track, sec;
  int cyl() const { return (kUnits[unit].first + track) / kHeads; }
  int head() const { return (kUnits[unit].first + track) % kHeads; }
  int64_t block() const { return int64_t(kUnits[unit].first + track) * kSectorsPerTrack + sec; }
};

// The sectors listed and saved before every scenario: two of file data in
// each unit.
const std::vector<Spot> kSaved = {{0, 5, 3}, {0, 10, 10}, {1, 5, 3}, {1, 10, 10},
                                  {2, 5, 3}, {2, 10, 10}, {3, 5, 3}, {3, 10, 10}};

// Unit 0's first FAT sector and its root directory's first sector, which
// INIT writes.
constexpr Spot kFat0 = {0, 0, 1}, kDir0 = {0, 0, 7};
constexpr int kSystemBlocks = 9; // boot record, two FATs of 3, root directory of 2

int unit_of(int64_t block) {
  const int64_t track = block / kSectorsPerTrack;
  for (int u = 0; u < kUnitCount; ++u)
    if (track >= kUnits[u].first && track < kUnits[u].first + kUnits[u].tracks) return u;
  return -1;
}

std::string where(int64_t block) {
  const int64_t track = block / kSectorsPerTrack;
  return "cylinder " + std::to_string(track / kHeads) + " head " + std::to_string(track % kHeads) + " sector " +
         std::to_string(block % kSectorsPerTrack) + " (block " + std::to_string(block) + ") of unit " +
         std::to_string(unit_of(block));
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Why a run did not end with status 0, or empty.
std::string not_ok(const std::string& what, const ChildResult& r) {
  return r.exited && r.status == 0 ? "" : what + ": " + r.describe() + "\n" + r.err;
}

ChildSpec program(const std::string& dir, const std::string& disk0, const std::string& commands) {
  ChildSpec c;
  c.program = kProgram;
  c.args = {"--disk0", disk0};
  c.cwd = dir;
  c.input = kSetup + commands;
  return c;
}

// A session of the sweep: with the acknowledgement log on, whose lines the
// program writes just before and just after each sector write and track
// format. Sectors go to the image through a mapping, without a system
// call, so those lines are the points before and after each of them.
// The images are named by their whole paths, as the log then names them.
ChildSpec swept(const std::string& dir, const std::string& disk0, const std::string& commands) {
  std::string images;
  std::stringstream names(disk0);
  for (std::string name; std::getline(names, name, ',');) images += (images.empty() ? "" : ",") + dir + "/" + name;
  ChildSpec c = program(dir, images, commands);
  c.args.insert(c.args.end(), {"--ack-log", dir + "/ack.log"});
  return c;
}

// Every sector the controller had acknowledged when the session ended is
// in its image: empty, or one line for each that is not.
std::string unacknowledged(const std::string& dir) {
  std::string lines;
  for (const std::string& p : check_ack_log(dir + "/ack.log")) lines += p + "\n";
  return lines;
}

std::string give_defect(const std::string& dir, const Spot& s) {
  ChildSpec c;
  c.program = kTool;
  c.args = {"defect", "a.img", std::to_string(s.cyl()), std::to_string(s.head()), std::to_string(s.sec), "correctable"};
  c.cwd = dir;
  return not_ok("rivuzaz-disk defect", run_child(c));
}

// Whether the sector of the image in `dir` holds a piece of the file that
// mtools put on its unit (kept in `files`).
bool holds_file_data(const std::string& dir, const std::string& files, const Spot& s) {
  const std::vector<uint8_t> b = read_block(dir + "/a.img", s.block());
  const std::string file = slurp(files + "/unit" + std::to_string(s.unit) + ".bin");
  return file.find(std::string(b.begin(), b.end())) != std::string::npos;
}

DriverView view_of(const std::string& dir) { return driver_view(dir + "/a.img", kHeads, table_capacity(kAltTracks)); }

// Copies the disk images and the configuration file of one folder to another.
void copy_disks(const std::string& from, const std::string& to) {
  for (const auto& e : fs::directory_iterator(from)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("a.img", 0) == 0 || name.rfind("b.img", 0) == 0 || name == "RIVUZAZ.CNF")
      fs::copy_file(e.path(), fs::path(to) / name, fs::copy_options::overwrite_existing);
  }
}

// The prepared disk, made once: a second, unformatted cartridge b.img
// beside it.
std::string prepare(const std::string& dir) {
  write_file(dir + "/RIVUZAZ.CNF", kCnf);
  make_image(dir + "/a.img", kCylinders, kHeads, true);
  make_image(dir + "/b.img", kCylinders, kHeads, true);
  std::string e = not_ok("preparation", run_child(program(dir, "a.img",
                                                          "CLEARAST\nFORMAT ALL\nYES\nINIT ALL\nYES\n"
                                                          "UNIT0\nUNIT1\nUNIT2\nUNIT3\nEXIT\n")));
  if (!e.empty()) return e;
  for (int u = 0; u < kUnitCount; ++u) {
    std::mt19937 rng(unsigned(u + 1));
    std::string bytes(kFileBytes, '\0');
    for (char& c : bytes) c = char(rng());
    const std::string name = "unit" + std::to_string(u) + ".bin";
    write_file(dir + "/" + name, bytes);
    const std::string offset = std::to_string(int64_t(kUnits[u].first) * kTrackBytes);
    e = not_ok("mcopy", run_shell("mcopy -i a.img@@" + offset + " " + name + " ::DATA.BIN", dir));
    if (!e.empty()) return e;
  }
  const DriverView flat = view_of(dir); // an empty table: every sector in place
  for (const Spot& s : kSaved) {
    if (!holds_file_data(dir, dir, s)) return "no file data at " + where(s.block());
    if (e = give_defect(dir, s); !e.empty()) return e;
  }
  if (e = not_ok("RDCHK ALL", run_child(program(dir, "a.img", "RDCHK ALL\nEXIT\n"))); !e.empty()) return e;
  const DriverView saved = view_of(dir);
  if (!saved.record || saved.entries.size() != kSaved.size()) return "the RDCHK did not save the eight sectors";
  for (size_t i = 0; i < kSaved.size(); ++i) {
    const astent& a = saved.entries[i];
    if (a.cyl != kSaved[i].cyl() || a.head != kSaved[i].head() || a.sec != kSaved[i].sec)
      return "entry " + std::to_string(i + 1) + " is not " + where(kSaved[i].block());
  }
  for (int64_t b : changed_blocks(flat, saved, kFirstBlock, kLastBlock))
    return "the saved table does not give the data of " + where(b);
  return {};
}

struct Prepared {
  Prepared() {
    try {
      error = prepare(dir.path());
    } catch (const std::exception& ex) {
      error = ex.what();
    }
  }
  TempDir dir;
  std::string error; // why it could not be prepared
};

const Prepared& prepared() {
  static const Prepared p;
  return p;
}

// A scenario folder: the prepared disk with the scenario's new defects.
struct Base {
  TempDir dir;
  DriverView before;
};

std::string make_base(Base& base, const std::vector<Spot>& defects) {
  copy_disks(prepared().dir.path(), base.dir.path());
  for (const Spot& s : defects) {
    const bool system = s.track == 0 && s.sec < kSystemBlocks;
    if (!system && !holds_file_data(base.dir.path(), prepared().dir.path(), s)) return "no file data at " + where(s.block());
    if (std::string e = give_defect(base.dir.path(), s); !e.empty()) return e;
  }
  base.before = view_of(base.dir.path());
  return {};
}

// What a session left: empty when nothing is wrong. A new session starts
// on the disk (where anything a cut-off save kept is put back) and leaves;
// then the disk loads, nothing is kept beside it, and every sector of the
// units not in `rewritten` reads as before.
struct Outcome {
  std::string problem;
  std::vector<int64_t> lost;
  size_t entries = 0; // in the record afterwards
};

// A unit's boot record, FATs and root directory as the driver reads them,
// the label's time and date (which INIT takes from the clock) left out.
std::vector<uint8_t> system_area(const std::string& dir, int unit) {
  const DriverView v = view_of(dir);
  std::vector<uint8_t> all;
  for (int64_t b = int64_t(kUnits[unit].first) * kSectorsPerTrack, n = 0; n < kSystemBlocks; ++b, ++n) {
    int64_t from = b;
    for (size_t i = 0; i < v.entries.size(); ++i) {
      const astent& e = v.entries[i];
      if ((int64_t(e.cyl) * kHeads + e.head) * kSectorsPerTrack + e.sec == b) from = int64_t(i) + 1;
    }
    std::vector<uint8_t> d = read_block(dir + "/a.img", from);
    if (n == 7) std::fill(d.begin() + 22, d.begin() + 26, 0);
    all.insert(all.end(), d.begin(), d.end());
  }
  return all;
}

Outcome after_session(const std::string& dir, const DriverView& before, const std::set<int>& rewritten) {
  Outcome o;
  o.problem = not_ok("the next session", run_child(program(dir, "a.img", "EXIT\n")));
  std::string error;
  if (!DiskImage::open(dir + "/a.img", DiskImage::Access::read_write, posix_io(), &error))
    o.problem += "the image does not load: " + error + "\n";
  if (kept_copy(dir + "/a.img")) o.problem += "a copy is still kept for a.img after the next session\n";
  const DriverView after = view_of(dir);
  o.entries = after.entries.size();
  for (int64_t b : changed_blocks(before, after, kFirstBlock, kLastBlock))
    if (!rewritten.count(unit_of(b))) o.lost.push_back(b);
  return o;
}

std::string describe_loss(const std::vector<int64_t>& lost) {
  std::set<int> units;
  for (int64_t b : lost) units.insert(unit_of(b));
  std::string s = std::to_string(lost.size()) + (lost.size() == 1 ? " sector" : " sectors") + " lost in unit";
  const char* sep = units.size() > 1 ? "s " : " ";
  for (int u : units) s += sep + std::to_string(u), sep = ", ";
  return s + "; the first is " + where(lost.front());
}

unsigned threads() { return std::clamp(std::thread::hardware_concurrency() / 2, 2u, 6u); }

// Every point in the normal build. The sanitizer build runs the program
// several times slower and takes a spread that still has every point of
// the final save. RIVUZAZ_KILL_POINTS sets the number.
size_t budget() {
  if (const char* n = std::getenv("RIVUZAZ_KILL_POINTS")) return size_t(std::max(1L, std::atol(n)));
#ifdef __SANITIZE_ADDRESS__
  return 150;
#else
  return 100000;
#endif
}

struct Scenario {
  const char* name;
  std::vector<Spot> defects; // new correctable defects given first
  std::string commands;      // after the set-up answers
  std::set<int> rewritten;   // the units the session itself rewrites
  size_t entries;            // in the record after the whole session
  std::string disk0 = "a.img";
  // A unit that INIT has reported done once the program shows prompt
  // `inited`: from then on its boot record, FATs and root directory read
  // as INIT wrote them, wherever the session is killed.
  int init = -1, inited = 0;
};

// Sectors of file data in front of the saved entries (unit 0's first
// entry is on its track 5), and one among them.
constexpr Spot kFront = {0, 0, 12}, kFrontByHand = {0, 1, 4}, kAmong = {2, 8, 1};

std::string badsector(const Spot& s) {
  return "BADSECTOR " + std::to_string(s.cyl()) + " " + std::to_string(s.head()) + " " + std::to_string(s.sec) + "\n";
}

// FORMAT drops unit 0's two entries; CHANGE leaves the old record as it
// was.
const Scenario kScenarios[] = {
    {"FORMAT 0 + EXIT", {}, "FORMAT 0\nYES\nEXIT\n", {0}, 6},
    {"RDCHK finding new sectors + EXIT", {kFront, kAmong}, "RDCHK ALL\nEXIT\n", {}, 10},
    {"BADSECTOR in front + CHANGE", {}, badsector(kFrontByHand) + "CHANGE\n\nEXIT\n", {}, 8, "a.img,b.img"},
    {"WRTCHK 1 + EXIT (a re-marking save)", {}, "WRTCHK 1\nYES\nEXIT\n", {1}, 8},
    // INIT writes sectors RDCHK has just listed, in front of the saved
    // entries: the save then moves every alternate.
    {"RDCHK listing unit 0's FAT and directory + INIT 0 + EXIT", {kFat0, kDir0}, "RDCHK 0\nINIT 0\nYES\nNEW\nEXIT\n",
     {0}, 10, "a.img", 0, 3},
    // FORMAT takes unit 0's saved entries off; INIT writes over them.
    {"FORMAT 0 + INIT 0 + EXIT", {}, "FORMAT 0\nYES\nINIT 0\nYES\nNEW\nEXIT\n", {0}, 6, "a.img", 0, 3},
    // Another interleave: every track's record in the track file changes
    // (formatted again the same way, a track keeps its record as it is).
    {"SKEW 5 + FORMAT 0 + EXIT", {}, "SKEW 5\nFORMAT 0\nYES\nEXIT\n", {0}, 6},
};

// Runs a scenario killed at each of the points that `pick` takes from a
// whole run's file writes, and once not killed.
void sweep(const Scenario& sc, const std::function<std::vector<KillPoint>(const std::vector<KillPoint>&)>& pick) {
  SCOPED_TRACE(sc.name);
  Base base;
  ASSERT_EQ(make_base(base, sc.defects), "");

  // A whole run with the kill point listing the file writes.
  TempDir counting;
  copy_disks(base.dir.path(), counting.path());
  const CallTrace trace = trace_file_calls(swept(counting.path(), sc.disk0, sc.commands));
  ASSERT_EQ(trace.failure, "");
  ASSERT_EQ(not_ok("the counting run", trace.run), "");
  std::vector<KillPoint> points = pick(trace.calls);
  points.push_back({}); // the whole run, not killed

  // What INIT wrote, as a whole run and the next session leave it.
  std::vector<uint8_t> inited;
  if (sc.init >= 0) {
    TempDir whole;
    copy_disks(base.dir.path(), whole.path());
    ASSERT_EQ(not_ok("the whole run", run_child(swept(whole.path(), sc.disk0, sc.commands))), "");
    ASSERT_EQ(after_session(whole.path(), base.before, sc.rewritten).problem, "");
    inited = system_area(whole.path(), sc.init);
  }

  std::vector<Outcome> outcomes(points.size());
  run_parallel(points.size(), threads(), [&](size_t i) {
    try {
      TempDir work;
      copy_disks(base.dir.path(), work.path());
      const ChildSpec spec = swept(work.path(), sc.disk0, sc.commands);
      const bool kill = points[i].nth > 0;
      const ChildResult r = kill ? run_killed(spec, points[i]) : run_child(spec);
      std::string end = kill ? "" : not_ok("the session", r);
      if (kill && (r.exited || r.status != SIGKILL)) end = "not killed: " + r.describe() + "\n";
      end += unacknowledged(work.path()); // before the next session puts anything back
      Outcome& o = outcomes[i] = after_session(work.path(), base.before, sc.rewritten);
      o.problem = end + o.problem;
      if (sc.init >= 0 && (!kill || points[i].phase >= sc.inited) && system_area(work.path(), sc.init) != inited)
        o.problem += "unit " + std::to_string(sc.init) + " does not read as INIT wrote it\n";
      if (!kill && o.entries != sc.entries)
        o.problem += "the record lists " + std::to_string(o.entries) + " sectors, not " + std::to_string(sc.entries);
    } catch (const std::exception& ex) {
      outcomes[i].problem = ex.what();
    }
  });

  std::string report;
  size_t losing = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const Outcome& o = outcomes[i];
    if (o.problem.empty() && o.lost.empty()) continue;
    losing += !o.lost.empty();
    report += std::string(sc.name) + ", " + (points[i].nth ? "killed " + points[i].describe() : "not killed") + ": " +
              (o.lost.empty() ? "" : describe_loss(o.lost) + "\n") + o.problem;
    if (report.back() != '\n') report += "\n";
  }
  std::printf("kill sweep, %s: %zu writes, %zu kill points and the whole run; data lost at %zu\n", sc.name,
              trace.calls.size(), points.size() - 1, losing);
  if (!report.empty()) ADD_FAILURE() << "data lost at " << losing << " of " << points.size() << " runs:\n" << report;
}

TEST(KillSweep, NoSectorIsLostWhereverTheSessionIsKilled) {
  ASSERT_EQ(prepared().error, "");
  ASSERT_TRUE(holds_file_data(prepared().dir.path(), prepared().dir.path(), kFrontByHand));
  for (const Scenario& sc : kScenarios)
    sweep(sc, [](const std::vector<KillPoint>& calls) { return pick_points(calls, budget()); });
}

// strace counted a call to 65,535 at most. Thirty WRTCHKs of unit 1 make
// more acknowledgement lines than that; the session is killed at a
// spread of them past that count, and at its last call.
TEST(KillSweep, ALongSessionIsKilledPastSixtyFiveThousandCalls) {
  ASSERT_EQ(prepared().error, "");
  constexpr long kStraceLimit = 65535;
  constexpr size_t kPoints = 20;
  std::string commands;
  for (int i = 0; i < 30; ++i) commands += "WRTCHK 1\nYES\n";
  const Scenario sc = {"30 x WRTCHK 1 + EXIT", {}, commands + "EXIT\n", {1}, 8};
  sweep(sc, [&](const std::vector<KillPoint>& calls) {
    std::vector<KillPoint> past;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(past),
                 [&](const KillPoint& k) { return k.nth > kStraceLimit; });
    EXPECT_GT(past.size(), kPoints) << "the session has too few calls past " << kStraceLimit;
    std::vector<KillPoint> picked;
    for (size_t i = 0; i < kPoints && i < past.size(); ++i) picked.push_back(past[i * past.size() / kPoints]);
    picked.push_back(calls.back());
    return picked;
  });
}

// Sessions ended at the prompt after the table changed (new entries, or
// the marking due again): by SIGTERM or SIGHUP while idle, or by SIGPIPE
// when the output has been closed and the next command writes.
TEST(SignalAtThePrompt, NothingIsLost) {
  ASSERT_EQ(prepared().error, "");
  struct Session {
    const Scenario& sc;
    std::string commands; // the scenario's without its EXIT
  };
  const Session sessions[] = {{kScenarios[1], "RDCHK ALL\n"}, {kScenarios[3], "WRTCHK 1\nYES\n"}};
  struct Ending {
    const char* name;
    int signal; // sent at the idle prompt; SIGPIPE: the output is closed instead
  };
  const Ending endings[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGPIPE", SIGPIPE}};
  // In DISPLAY's output, after the command: the next prompt is idle.
  const std::string marker = "** Format parameters **";
  for (const Session& session : sessions)
    for (const Ending& ending : endings) {
      SCOPED_TRACE(std::string(session.sc.name) + ", ended by " + ending.name);
      Base base;
      ASSERT_EQ(make_base(base, session.sc.defects), "");
      const std::string dir = base.dir.path();
      if (ending.signal == SIGPIPE) {
        ChildSpec c = program(dir, "a.img", session.commands + "DISPLAY\n");
        c.steps = {{marker, false, ""}, {"Cmd: ", false, "DISPLAY\n", true}};
        const ChildResult r = run_child(c);
        EXPECT_EQ(r.steps_done, 2);
        EXPECT_FALSE(r.timed_out) << r.describe();
      } else {
        PacedSpec c;
        c.program = kProgram;
        c.args = {"--disk0", "a.img"};
        c.cwd = dir;
        c.input = kSetup + session.commands + "DISPLAY\n";
        c.keep_input_open = true;
        c.triggers = {{marker, 0, 0}, {"Cmd: ", 0, ending.signal}};
        const PacedResult r = run_paced(c);
        EXPECT_EQ(r.fired_out.size(), 2u) << r.describe();
        EXPECT_FALSE(r.timed_out) << r.describe();
      }
      const Outcome o = after_session(dir, base.before, session.sc.rewritten);
      EXPECT_EQ(o.problem, "");
      EXPECT_TRUE(o.lost.empty()) << describe_loss(o.lost);
    }
}

} // namespace
} // namespace rz::test
