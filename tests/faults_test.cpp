// Faults the program must survive without losing what it acknowledged:
// kills and Ctrl-C in the middle of the long commands, and host files
// that fill up, turn read-only or fail.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/disk_defs.h"
#include "platform/disk_image.h"
#include "platform/file_io.h"
#include "tests/support/child.h"
#include "tests/support/paced_child.h"
#include "tests/support/session.h"

namespace rz::test {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string kProgram = std::string(kBinaryDir) + "/rivuzaz";
const std::string kTool = std::string(kBinaryDir) + "/rivuzaz-disk";

// Set-up answers: base, drive count and file name by default, drive type
// 1, no driver and no power-down file update.
constexpr const char* kSetup = "\n\n\n1\n\n\n";

// A small disk of three units behind two alternate tracks.
constexpr const char* kSmallCnf = "SMALL 30x4:29:15:29:3:5:2\n30:0:1\n30:1:2\n-1:0:4\n0\n";

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Files a failed replace may leave beside the image.
std::vector<std::string> leftovers(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().string().find(".tmp") != std::string::npos) found.push_back(e.path().string());
  return found;
}

// Opens the image as the emulator does: empty, or why it does not load.
std::string load_error(const std::string& image) {
  std::string error;
  return DiskImage::open(image, DiskImage::Access::read_write, posix_io(), &error) ? "" : error;
}

// A whole session of the real program on the image, in its folder.
ChildResult session(const std::string& dir, const std::string& image, const std::string& commands) {
  ChildSpec c;
  c.program = kProgram;
  c.args = {"--disk0", image};
  c.cwd = dir;
  c.input = kSetup + commands;
  return run_child(c);
}

// A disk folder with a configuration file and a new image in it.
struct Disk {
  Disk(int cylinders, int heads, const char* cnf) : image(dir / "disk.img") {
    make_image(image, cylinders, heads);
    write_file(dir / "RIVUZAZ.CNF", cnf);
  }
  // Runs a session that must end with status 0.
  void prepare(const std::string& commands) {
    ChildResult r = session(dir.path(), image, commands + "EXIT\n");
    ASSERT_TRUE(r.exited && r.status == 0) << r.describe() << "\n" << r.err;
  }
  TempDir dir;
  std::string image;
};

// A file-size limit makes writes past it fail with EFBIG. Neither program
// may die of SIGXFSZ: the program reports a write fault and goes on, the
// tool reports the file and leaves no half-made file behind.
TEST(FileSizeLimit, AWritePastItIsAWriteFaultAndTheSessionGoesOn) {
  Disk d(30, 4, kSmallCnf);
  PacedSpec c;
  c.program = kProgram;
  c.args = {"--disk0", d.image};
  c.cwd = d.dir.path();
  c.input = std::string(kSetup) + "CLEARAST\nFORMAT ALL\nYES\nDISPLAY\nEXIT\n";
  c.file_size_limit = 40 * kTrackBytes + 1000; // inside track 40: cylinder 10, head 0, in unit 1
  PacedResult r = run_paced(c);
  ASSERT_TRUE(r.exited && r.status == 0) << r.describe() << "\n" << r.err;
  EXPECT_THAT(r.out, HasSubstr("Formatting logical drive 1...\n\rCyl:   8\rCyl:   9\rCyl:  10\n"));
  EXPECT_THAT(r.out, Not(HasSubstr("Formatting logical drive 2")));
  EXPECT_THAT(r.out, HasSubstr("** Drive parameters **")); // the session went on
  EXPECT_THAT(r.err, HasSubstr("\aWrite fault error\n"));
  EXPECT_THAT(r.err, HasSubstr("\aFormat error - aborting\n"));
  EXPECT_THAT(r.err, EndsWith("rivuzaz: " + d.image + ": cannot write: File too large\n"));
  EXPECT_EQ(load_error(d.image), "");
  EXPECT_TRUE(track_of(d.image, 9, 3).formatted);
  EXPECT_FALSE(track_of(d.image, 10, 0).formatted); // the failed format left it as it was
}

TEST(FileSizeLimit, TheToolRefusesAndLeavesNoHalfFile) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    long long limit;
    std::string error;
  };
  const Row rows[] = {
      {"a description that grows past the limit", {"defect", "disk.img", "3", "1", "4", "uncorrectable"}, 100,
       "rivuzaz-disk: disk.img.json: cannot write: File too large\n"},
      {"an image larger than the limit", {"create", "big.img", "--cylinders", "100", "--heads", "4"}, 100000,
       "rivuzaz-disk: big.img: cannot create: File too large\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Disk d(30, 4, kSmallCnf);
    const std::string before = slurp(d.image + ".json");
    PacedSpec c;
    c.program = kTool;
    c.args = row.args;
    c.cwd = d.dir.path();
    c.file_size_limit = row.limit;
    PacedResult r = run_paced(c);
    EXPECT_TRUE(r.exited && r.status == 1) << r.describe();
    EXPECT_EQ(r.err, row.error);
    EXPECT_EQ(slurp(d.image + ".json"), before);
    EXPECT_EQ(leftovers(d.dir.path()), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(d.dir / "big.img"));
    EXPECT_FALSE(fs::exists(d.dir / "big.img.trk"));
  }
}

} // namespace
} // namespace rz::test
