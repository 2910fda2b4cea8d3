// Image files that cannot be trusted: symlinks planted where the programs
// write, FIFOs, devices and folders in place of an image's files, kills in
// the middle of making an image, and descriptions of every size the
// programs accept.
#include <gmock/gmock.h>
#include <fcntl.h>
#include <malloc.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "emu/disk_image.h"
#include "platform/file_io.h"
#include "emu/machine.h"
#include "emu/mapped_file.h"
#include "emu/sidecar.h"
#include "tests/support/chip_rig.h"
#include "tests/support/child.h"
#include "tests/support/pass_io.h"
#include "tests/support/session.h"

namespace rz::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string kProgram = std::string(kBinaryDir) + "/rivuzaz";
const std::string kTool = std::string(kBinaryDir) + "/rivuzaz-disk";

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string load_error(const std::string& image) {
  std::string error;
  return DiskImage::open(image, DiskImage::Access::read_only, posix_io(), &error) ? "" : error;
}

// The names in a folder.
std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// ---------------------------------------------------------------------
// Symlinks planted where the programs write.

// Names a careless program might give its temporary files; $$ is the
// shell's process number, which the program exec'd in its place keeps.
std::string plant_links(const std::vector<std::string>& targets) {
  std::string sh;
  for (const std::string& t : targets)
    for (const char* suffix : {".tmp$$", ".tmp", ".tmp.$$", ".tmp-$$", ".new", "~"})
      sh += "ln -s victim \"" + t + suffix + "\"; ";
  return sh;
}

// Each command that writes an image file, run with symlinks to a victim
// file at every predictable name beside its files: the command does its
// work and the victim is untouched.
TEST(PlantedSymlinks, RedirectNoWriteOfAnyCommand) {
  struct Row {
    const char* name;
    std::string command;
    std::string image;
    std::function<bool(const DiskSpec&)> done;
  };
  const Row rows[] = {
      {"defect", kTool + " defect disk.img 3 1 4 no-id", "disk.img",
       [](const DiskSpec& s) { return s.defects == std::vector<Defect>{{3, 1, 4, DefectKind::no_id}}; }},
      {"fault", kTool + " fault disk.img not-ready", "disk.img",
       [](const DiskSpec& s) { return s.fault == DriveFault::not_ready; }},
      {"create", kTool + " create new.img --cylinders 30 --heads 2", "new.img",
       [](const DiskSpec& s) { return s.geometry == Geometry{30, 2}; }},
      {"the default image", kProgram + " </dev/null", kDefaultImage,
       [](const DiskSpec& s) { return s.geometry == Geometry{kDefaultCylinders, kDefaultHeads}; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    make_image(dir / "disk.img", 20, 2);
    write_file(dir / "victim", "precious\n");
    const std::string& i = row.image;
    ChildResult r = run_shell(plant_links({i, i + ".json", i + ".trk"}) + "exec " + row.command, dir.path());
    ASSERT_TRUE(r.exited) << r.describe();
    EXPECT_EQ(slurp(dir / "victim"), "precious\n");
    std::string error;
    auto img = DiskImage::open(dir / i, DiskImage::Access::read_only, posix_io(), &error);
    ASSERT_TRUE(img) << error;
    EXPECT_TRUE(row.done(img->spec()));
    for (const std::string& f : {i, i + ".json", i + ".trk"}) {
      EXPECT_FALSE(fs::is_symlink(dir / f)) << f;
      EXPECT_EQ(leftover_temporaries(dir / f), std::vector<std::string>{}) << f;
    }
  }
}

// Plants a symlink to the victim at the very name of a file's first
// temporary just before it is made: as if someone had guessed the name.
class GuessingIo final : public PassIo {
 public:
  explicit GuessingIo(std::string victim) : victim_(std::move(victim)) {}
  int open(const char* p, int f, mode_t m) override {
    if (f & O_CREAT) {
      if (!planted_) fs::create_symlink(victim_, p), guessed.insert(p);
      planted_ = !planted_;
    }
    return PassIo::open(p, f, m);
  }
  std::set<std::string> guessed;

 private:
  std::string victim_;
  bool planted_ = false; // the last temporary's name was guessed
};

TEST(PlantedSymlinks, ANameGuessedRightIsPassedOver) {
  TempDir dir;
  const std::string victim = write_file(dir / "victim", "precious\n");
  GuessingIo io(victim);
  std::string error;
  auto img = DiskImage::create(dir / "d.img", {20, 2}, false, io, &error);
  ASSERT_TRUE(img) << error;
  DiskSpec spec = img->spec();
  spec.fault = DriveFault::write_fault;
  EXPECT_EQ(img->save_spec(spec), "");
  img.reset();
  EXPECT_EQ(io.guessed.size(), 4u); // three files made, one replaced
  EXPECT_EQ(slurp(victim), "precious\n");
  for (const std::string& g : io.guessed) EXPECT_TRUE(fs::is_symlink(g)) << g;
  ASSERT_TRUE(img = DiskImage::open(dir / "d.img", DiskImage::Access::read_only, posix_io(), &error)) << error;
  EXPECT_EQ(img->spec().fault, DriveFault::write_fault);
}

// ---------------------------------------------------------------------
// FIFOs, devices and folders in place of an image's files.

// Each program meets the odd file at once, says so in one line and fails;
// rivuzaz before its banner. None of them waits for a FIFO's writer.
TEST(NotRegularFiles, AreRefusedAtOnceWithOneLine) {
  struct Kind {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* says;
  };
  const Kind kinds[] = {
      {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "a FIFO"},
      {"folder", [](const std::string& p) { fs::create_directory(p); }, "a folder"},
      {"device", [](const std::string& p) { fs::create_symlink("/dev/null", p); }, "a device"},
  };
  struct Program {
    std::string command;
    int status;
    std::string prefix;
  };
  const Program programs[] = {
      {kProgram + " --disk0 disk.img", 2, "rivuzaz: "},
      {kTool + " show disk.img", 1, "rivuzaz-disk: "},
      {kTool + " defect disk.img 1 1 1 abort", 1, "rivuzaz-disk: "},
      {kTool + " fault disk.img not-ready", 1, "rivuzaz-disk: "},
  };
  for (const char* file : {"disk.img", "disk.img.json", "disk.img.trk"})
    for (const Kind& kind : kinds)
      for (const Program& program : programs) {
        SCOPED_TRACE(std::string(kind.name) + " as " + file + ": " + program.command);
        TempDir dir;
        make_image(dir / "disk.img", 20, 2);
        fs::remove(dir / file);
        kind.make(dir / file);
        ChildResult r = run_shell("exec " + program.command + " </dev/null", dir.path(), {}, 10);
        EXPECT_FALSE(r.timed_out);
        EXPECT_TRUE(r.exited && r.status == program.status) << r.describe();
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, program.prefix + file + ": " + kind.says + ", not a regular file\n");
      }
}

TEST(NotRegularFiles, CreateRefusesThemWithoutWaiting) {
  for (const char* file : {"new.img", "new.img.json", "new.img.trk"}) {
    SCOPED_TRACE(file);
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / file).c_str(), 0644), 0);
    ChildResult r = run_shell("exec " + kTool + " create new.img --cylinders 2 --heads 2", dir.path(), {}, 10);
    EXPECT_TRUE(r.exited && r.status == 1) << r.describe();
    EXPECT_EQ(r.err, std::string("rivuzaz-disk: new.img") + (file + 7) + ": already exists\n");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{file});
  }
}

// ---------------------------------------------------------------------
// Kills while an image is made.

// Ends the process with SIGKILL just before the n-th call that changes a
// file (counted from 1).
class KillingIo final : public PassIo {
 public:
  explicit KillingIo(int n) : n_(n) {}
  int open(const char* p, int f, mode_t m) override {
    if (f & O_CREAT) point();
    return PassIo::open(p, f, m);
  }
  ssize_t pwrite(int fd, const void* b, size_t n, off_t o) override { return point(), PassIo::pwrite(fd, b, n, o); }
  int ftruncate(int fd, off_t n) override { return point(), PassIo::ftruncate(fd, n); }
  int fsync(int fd) override { return point(), PassIo::fsync(fd); }
  int rename(const char* a, const char* b) override { return point(), PassIo::rename(a, b); }
  int rename_noreplace(const char* a, const char* b) override { return point(), PassIo::rename_noreplace(a, b); }
  int unlink(const char* p) override { return point(), PassIo::unlink(p); }

 private:
  void point() {
    if (++calls_ == n_) ::raise(SIGKILL);
  }
  int n_, calls_ = 0;
};

// Runs `make` in a child process in `dir` with a KillingIo(n): -1 when
// the kill came first, else 0 when `make` succeeded and 1 when it failed.
int run_killed_at(const std::string& dir, int n, const std::function<bool(FileIo&)>& make) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(3);
    KillingIo io(n);
    ::_exit(make(io) ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + status;
}

// A kill before each change that making an image does, then the same
// again: the image is never half there (no IMAGE file, or one that
// opens), and the rerun leaves the whole image and nothing else (create
// refusing an image that is whole).
TEST(KilledCreate, LeavesNoHalfImageAndTheRerunFinishesIt) {
  auto create = [](FileIo& io) {
    std::string error;
    return DiskImage::create("d.img", {20, 2}, false, io, &error) != nullptr;
  };
  auto first_start = [](FileIo& io) {
    MachineOptions opt;
    opt.io = &io;
    std::string error;
    return Machine::open(opt, &error) != nullptr;
  };
  struct Row {
    const char* name;
    std::function<bool(FileIo&)> make;
    std::string image;
    int rerun_on_whole; // the rerun's result when the image is whole
  };
  const Row rows[] = {{"create", create, "d.img", 1}, {"the first start", first_start, kDefaultImage, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string& i = row.image;
    int points = 0, partial = 0;
    for (int n = 1; n < 100; ++n) {
      SCOPED_TRACE("killed before change " + std::to_string(n));
      TempDir dir;
      const int first = run_killed_at(dir.path(), n, row.make);
      if (first >= 0) {
        EXPECT_EQ(first, 0);
        break;
      }
      ++points;
      const bool whole = fs::exists(dir / i);
      if (whole) {
        EXPECT_EQ(load_error(dir / i), "");
      } else if (fs::exists(dir / (i + ".json")) || fs::exists(dir / (i + ".trk"))) {
        ++partial;
      }
      EXPECT_EQ(run_killed_at(dir.path(), 0, row.make), whole ? row.rerun_on_whole : 0);
      EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{i, i + ".json", i + ".trk"}));
      EXPECT_EQ(load_error(dir / i), "");
    }
    EXPECT_GT(points, 10);
    EXPECT_GT(partial, 0) << "no kill left a description or track file without its image";
  }
}

void drop_image(const std::string& image) { fs::remove(image); }

// What is beside a missing image and holds more than a new disk's files
// is not create's to replace.
TEST(KilledCreate, TheRerunReplacesOnlyWhatCreateWrites) {
  struct Row {
    const char* name;
    std::function<void(const std::string& image)> prepare;
    const char* refused; // the file named, or null when create goes on
  };
  const Row rows[] = {
      {"a new disk's description and track file", drop_image, nullptr},
      {"a description with a defect",
       [](const std::string& i) {
         add_defect(i, 1, 1, 1, DefectKind::abort);
         drop_image(i);
       },
       ".json"},
      {"a description with a fault",
       [](const std::string& i) {
         set_fault(i, DriveFault::not_ready);
         drop_image(i);
       },
       ".json"},
      {"a formatted track",
       [](const std::string& i) {
         std::fstream f(track_path(i), std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(16 + 40 * 3 + 2);
         f.put(1); // a cylinder in one record's IDs
         f.close();
         drop_image(i);
       },
       ".trk"},
      {"a description written by hand", [](const std::string& i) { drop_image(i), write_file(sidecar_path(i), "{}"); },
       ".json"},
      {"a link to a new disk's description",
       [](const std::string& i) {
         fs::rename(sidecar_path(i), i + ".other");
         fs::create_symlink(i + ".other", sidecar_path(i));
         drop_image(i);
       },
       ".json"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const std::string i = dir / "d.img";
    make_image(i, 20, 2);
    row.prepare(i);
    std::string error;
    auto img = DiskImage::create(i, {30, 4}, false, posix_io(), &error);
    if (row.refused) {
      EXPECT_FALSE(img);
      EXPECT_EQ(error, i + row.refused + ": already exists");
    } else {
      ASSERT_TRUE(img) << error;
      EXPECT_EQ(img->geometry(), (Geometry{30, 4}));
    }
  }
}

// ---------------------------------------------------------------------
// Descriptions of every length the programs accept.

const Geometry kLargest{kMaxCylinders, kMaxHeads};

// A description made by hand as tightly as JSON allows, the defects in
// the order given.
std::string tight_description(const Geometry& g, const std::vector<Defect>& defects) {
  std::string t = "{\"rivuzaz-disk\":1,\"cylinders\":" + std::to_string(g.cylinders) + ",\"heads\":" +
                  std::to_string(g.heads) +
                  ",\"sectors\":17,\"sector_size\":512,\"removable\":false,\"fault\":\"none\",\"defects\":[";
  for (size_t i = 0; i < defects.size(); ++i) {
    const Defect& d = defects[i];
    t += (i ? ",{\"cylinder\":" : "{\"cylinder\":") + std::to_string(d.cylinder) + ",\"head\":" +
         std::to_string(d.head) + ",\"sector\":" +
         (d.sector == kAllSectors ? std::string("\"all\"") : std::to_string(d.sector)) + ",\"kind\":\"" +
         defect_name(d.kind, d.param) + "\"}";
  }
  return t + "]}";
}

// Every sector of cylinders from..to-1, and with `tracks` each track's
// own entry before them: 18 a track, the most a description can hold.
std::vector<Defect> every_sector(int from, int to, DefectKind kind, bool tracks = false) {
  std::vector<Defect> list;
  for (int c = from; c < to; ++c)
    for (int h = 0; h < kMaxHeads; ++h)
      for (int s = tracks ? kAllSectors : 0; s < kSectorsPerTrack; ++s) list.push_back({c, h, s, kind});
  return list;
}

// A largest disk whose description is the given text.
struct LargeDisk {
  explicit LargeDisk(const std::string& description) {
    make_image(image, kLargest.cylinders, kLargest.heads);
    write_file(sidecar_path(image), description);
  }
  TempDir dir;
  std::string image = dir / "disk.img";
};

// The case that once made an image unusable: a hand-made description of
// 188,768 defects, about 10 MB, rewritten by `fault` as one larger than
// the programs read. Now the rewrite loads again, with the same list.
TEST(LargeDescriptions, AToolRewriteOfAnAcceptedOneLoadsAgain) {
  const std::vector<Defect> list = every_sector(0, 694, DefectKind::uncorrectable);
  ASSERT_EQ(list.size(), 188768u);
  LargeDisk d(tight_description(kLargest, list));
  ChildResult r = run_shell("exec " + kTool + " fault disk.img not-ready", d.dir.path());
  ASSERT_TRUE(r.exited && r.status == 0) << r.describe() << "\n" << r.err;
  EXPECT_LE(int64_t(fs::file_size(sidecar_path(d.image))), kMaxSidecarBytes);
  std::string error;
  auto img = DiskImage::open(d.image, DiskImage::Access::read_only, posix_io(), &error);
  ASSERT_TRUE(img) << error;
  EXPECT_EQ(img->spec().fault, DriveFault::not_ready);
  EXPECT_EQ(img->spec().defects, list);
}

// The longest list there can be, accepted as it was made by hand, would
// not load once written one defect a line: the tool refuses the save,
// names the sizes, and keeps the old description.
TEST(LargeDescriptions, ASaveThatWouldNotLoadIsRefusedAndTheOldOneKept) {
  const std::string text = tight_description(kLargest, every_sector(0, kMaxCylinders, DefectKind::abort, true));
  ASSERT_LE(int64_t(text.size()), kMaxSidecarBytes);
  LargeDisk d(text);
  DiskSpec saved;
  ASSERT_EQ(decode_sidecar(text, &saved), "");
  saved.fault = DriveFault::write_fault; // what the command would save
  const std::string would = std::to_string(encode_sidecar(saved).size());
  ChildResult r = run_shell("exec " + kTool + " fault disk.img write-fault", d.dir.path());
  EXPECT_TRUE(r.exited && r.status == 1) << r.describe();
  EXPECT_EQ(r.err, "rivuzaz-disk: disk.img.json: not written: the description would take " + would +
                       " bytes, more than the 16777216 a description may have\n");
  EXPECT_TRUE(slurp(sidecar_path(d.image)) == text);
  EXPECT_EQ(leftover_temporaries(sidecar_path(d.image)), std::vector<std::string>{});
  EXPECT_EQ(load_error(d.image), "");
}

// The peak memory (KB) of a program run to its end, output on /dev/null,
// standard input the file `input` in dir (or /dev/null).
long peak_kb(const std::string& dir, const std::vector<std::string>& args, const std::string& input = "/dev/null") {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    int in = ::open(input.c_str(), O_RDONLY);
    if (in < 0) ::_exit(127);
    ::dup2(in, 0), ::dup2(null, 1), ::dup2(null, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // The private part (RssAnon, RssShmem) sampled every millisecond; the
  // resident set counts the image's mapped pages of the page cache too,
  // at most the chunks a process keeps mapped.
  int status = 0;
  struct rusage use{};
  long private_kb = 0;
  const std::string proc = "/proc/" + std::to_string(pid) + "/status";
  while (::wait4(pid, &status, WNOHANG, &use) == 0) {
    std::ifstream in(proc);
    long sum = 0;
    for (std::string line; std::getline(in, line);) {
      long n = 0;
      if (std::sscanf(line.c_str(), "RssAnon: %ld kB", &n) == 1 || std::sscanf(line.c_str(), "RssShmem: %ld kB", &n) == 1)
        sum += n;
    }
    private_kb = std::max(private_kb, sum);
    ::usleep(1000);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 127) << args[0];
  EXPECT_LT(use.ru_maxrss, long(16 * 1024 + rz::MappedFile::kResident * rz::MappedFile::kChunk / 1024)) << args[0];
  return private_kb;
}

// With the longest descriptions there can be (294,912 entries, 15 MB of
// JSON; or 239,360 with numbers and counts), each program that loads one stays
// under 16 MB: the text is never held whole, nor parsed into a tree. So
// does a session reading the whole disk through its mapping and saving
// the counts at the end, and one with two such disks, idle or formatting
// and checking both. Memory here is the peak private memory of the
// process (its heap and stacks, sampled); its whole resident set, which
// counts the image's mapped page-cache pages too, stays under 16 MB and
// the chunks it may keep mapped.
TEST(LargeDescriptions, PeakMemoryStaysUnder16MB) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' own memory would be counted";
#endif
  struct Kind {
    DefectKind kind;
    const char* checked; // the units WRTCHK checks on each drive
  };
  // Where every sector aborts, a whole-disk check lists 4 million lines:
  // one unit keeps it short.
  for (const Kind k : {Kind{DefectKind::abort, "4"}, Kind{DefectKind::intermittent, "ALL"}}) {
    SCOPED_TRACE(defect_name(k.kind));
    std::optional<LargeDisk> made;
    {
      // Numbered entries are longer: fewer of them fit the 16 MB.
      const bool numbered = k.kind == DefectKind::intermittent;
      std::vector<Defect> list = every_sector(0, numbered ? 880 : kMaxCylinders, k.kind, !numbered);
      if (numbered)
        for (Defect& e : list) e.param = 200;
      made.emplace(tight_description(kLargest, list));
    }
    // A child starts with this process's memory in use, which the kernel
    // counts in its peak: the list and the text go back first.
    ::malloc_trim(0);
    LargeDisk& d = *made;
    ASSERT_EQ(load_error(d.image), "");
    // Two more such disks, fresh for the sessions with two drives.
    for (const char* other : {"disk1.img", "disk2.img"}) {
      make_image(d.dir / other, kLargest.cylinders, kLargest.heads);
      fs::copy_file(sidecar_path(d.image), sidecar_path(d.dir / other), fs::copy_options::overwrite_existing);
    }
    write_file(d.dir / "RIVUZAZ.CNF",
               "LARGE 1024x16:1023:512:1023:15:0:4\n3855:0:32\n3855:0:32\n3855:0:32\n3855:0:32\n-1:0:32\n0\n");
    // Set-up answers (type 1 for each drive), then the commands.
    const std::string one = "\n\n\n1\n\n\n", two = "\n2\n\n\n1\n1\n\n\n";
    const std::string work = std::string("CLEARAST\nFORMAT ALL\nYES\nWRTCHK ") + k.checked + "\nYES\n";
    write_file(d.dir / "session.in", one + "CLEARAST\nFORMAT ALL\nYES\nRDCHK ALL\nEXIT\n");
    write_file(d.dir / "two.in", two + "EXIT\n");
    write_file(d.dir / "two_work.in", two + work + "DRIVE 1\n" + work + "EXIT\n");
    const std::vector<std::string> program = {kProgram, "--disk0", "disk.img"};
    const std::vector<std::string> both = {kProgram, "--disk0", "disk1.img", "--disk1", "disk2.img"};
    struct Run {
      const char* name;
      std::vector<std::string> args;
      const char* input;
    };
    const Run runs[] = {
        {"the program", program, "/dev/null"},
        {"show", {kTool, "show", "disk.img"}, "/dev/null"},
        {"defect", {kTool, "defect", "disk.img", "5", "5", "all", "none"}, "/dev/null"},
        {"fault", {kTool, "fault", "disk.img", "not-ready"}, "/dev/null"}, // refused: would not load
        {"a session over the whole disk", program, "session.in"},
        {"two drives", both, "two.in"},
        {"two drives formatted and checked", both, "two_work.in"},
    };
    for (const Run& run : runs) {
      SCOPED_TRACE(run.name);
      EXPECT_LT(peak_kb(d.dir.path(), run.args, run.input), 16 * 1024);
    }
  }
}

// Descriptions within the size the programs read, each of a shape the
// format does not have: refused with one line naming the file, and read
// in little memory, neither the text nor any one token of it held whole.
TEST(HostileDescriptions, AreRefusedInOneLineAndLittleMemory) {
  constexpr size_t kBig = 16'000'000; // under the 16 MB a description may have
  const std::string head = "{\"rivuzaz-disk\":1,\"cylinders\":1024,\"heads\":16,\"sectors\":17,"
                           "\"sector_size\":512,\"removable\":false,";
  auto repeat = [](const std::string& s, size_t times) {
    std::string out;
    out.reserve(s.size() * times);
    for (size_t i = 0; i < times; ++i) out += s;
    return out;
  };
  auto nested = [&](const std::string& open, const std::string& inner, const std::string& close) {
    const size_t levels = kBig / (open.size() + close.size());
    return repeat(open, levels) + inner + repeat(close, levels);
  };
  struct Row {
    const char* name;
    std::function<std::string()> text;
    std::string error;
  };
  const std::string too_long = " is longer than any a description holds";
  const Row rows[] = {
      {"deep brackets", [&] { return nested("[", "", "]"); }, "not a disk description"},
      {"deep brackets in the list", [&] { return head + "\"fault\":\"none\",\"defects\":" + nested("[", "", "]") + "}"; },
       "a defect must be an object"},
      {"deep objects", [&] { return nested("{\"a\":", "1", "}"); }, "unknown field \"a\""},
      {"deep objects of a known name",
       [&] { return head + "\"fault\":\"none\",\"defects\":[" + nested("{\"kind\":", "1", "}") + "]}"; },
       "\"kind\" must be a name in quotes"},
      {"a huge key", [&] { return "{\"" + std::string(kBig, 'k') + "\":1}"; },
       "a string or number at byte 2" + too_long},
      {"a huge string", [&] { return head + "\"fault\":\"" + std::string(kBig, 'x') + "\",\"defects\":[]}"; },
       "a string or number at byte " + std::to_string(head.size() + 9) + too_long},
      {"a huge number", [&] { return "{\"rivuzaz-disk\":" + std::string(kBig, '7') + "}"; },
       "a string or number at byte 17" + too_long},
      {"unknown keys", [&] { return "{" + repeat("\"x\":[],", kBig / 7) + "\"y\":1}"; }, "unknown field \"x\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LargeDisk d(row.text());
    ::malloc_trim(0); // the text goes back before a child starts with this process's memory
    EXPECT_EQ(load_error(d.image), sidecar_path(d.image) + ": " + row.error);
#if !defined(__SANITIZE_ADDRESS__) // the sanitizers' own memory would be counted
    for (const auto& run : {std::vector<std::string>{kProgram, "--disk0", "disk.img"},
                            std::vector<std::string>{kTool, "show", "disk.img"}}) {
      SCOPED_TRACE(run[1]);
      EXPECT_LT(peak_kb(d.dir.path(), run), 16 * 1024);
    }
#endif
  }
}

// Defects looked up on the longest lists: each sector gets its own, or
// its track's, among hundreds of thousands.
TEST(LargeDescriptions, EachSectorFindsItsDefectInALongList) {
  std::vector<Defect> list = every_sector(256, kMaxCylinders, DefectKind::uncorrectable);
  list.push_back({300, 5, 7, DefectKind::correctable});
  list.push_back({500, 3, kAllSectors, DefectKind::abort});
  list.push_back({500, 3, 2, DefectKind::no_dam}); // over its track's
  list.push_back({9, 4, 11, DefectKind::no_id});
  LargeDisk d(tight_description(kLargest, list));
  ChipRig rig({d.image});
  for (auto [c, h] : {std::pair{0, 0}, {9, 4}, {255, 15}, {256, 0}, {300, 5}, {1023, 15}})
    ASSERT_EQ(rig.format(c, h, interleaved(1)), Controller::kStReady | Controller::kStSc) << c << "/" << h;
  EXPECT_EQ(rig.format(500, 3, interleaved(1)) & Controller::kStErr, Controller::kStErr); // abort on the track
  struct Probe {
    int c, h, s;
    uint8_t error;    // the error register after the read
    bool corrected;   // status shows a corrected read
  };
  const Probe probes[] = {
      {0, 0, 0, 0, false},       {9, 4, 11, Controller::kErIdNf, false}, {9, 4, 10, 0, false},
      {255, 15, 16, 0, false},   {256, 0, 0, Controller::kErUncorr, false}, {300, 5, 7, 0, true},
      {300, 5, 8, Controller::kErUncorr, false}, {1023, 15, 16, Controller::kErUncorr, false},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(std::to_string(p.c) + "/" + std::to_string(p.h) + "/" + std::to_string(p.s));
    ReadResult r = rig.read(p.c, p.h, p.s);
    EXPECT_EQ(r.error, p.error);
    EXPECT_EQ((r.status & Controller::kStCorr) != 0, p.corrected);
  }
  EXPECT_EQ(rig.drives[0]->disk()->defect(500, 3, 2), DefectKind::no_dam);
  EXPECT_EQ(rig.drives[0]->disk()->defect(500, 3, 1), DefectKind::abort);
}

} // namespace
} // namespace rz::test
