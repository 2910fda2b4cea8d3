// adopt: a raw image made elsewhere becomes a disk the programs take,
// the raw image itself unchanged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "tests/support/faulty_io.h"
#include "tests/support/prepared_disk.h"
#include "tests/support/child.h"
#include "tests/support/shell.h"
#include "tests/support/special_files.h"
#include "tests/support/tool_run.h"
#include "tools/adopt.h"
#include "tools/tool_fail.h"

namespace rz::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::vector<astent> kListed{{0, 1, 1}, {15, 1, 0}, {30, 2, 16}};

// What is left of a prepared disk when only its raw sectors travel.
void drop_description(const std::string& img) {
  fs::remove(img + ".json");
  fs::remove(img + ".trk");
}

TEST(Adopt, GivesBackTheShowOfAPreparedDiskFromItsRawSectors) {
  TempDir dir;
  std::string img = prepared_disk(dir / "d.img", kListed);
  ToolRun before = run_tool(dir, {"show", "@d.img"});
  ASSERT_EQ(before.status, 0) << before.err;
  ASSERT_THAT(before.out, HasSubstr("  cylinder 30 head 2: interleave 7, bad-block IDs: 16\n"));
  const std::string raw = file_bytes(img);
  drop_description(img);

  ToolRun r = run_tool(dir, {"adopt", "@d.img", "--cylinders", "40", "--heads", "4", "--interleave", "7"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, img + ": 40 cylinders, 4 heads, every track formatted with interleave 7; block 0's table lists 3 "
                         "sectors, their IDs flagged bad\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(file_bytes(img) == raw);
  ToolRun after = run_tool(dir, {"show", "@d.img"});
  EXPECT_EQ(after.out, before.out);

  // Another interleave and a cartridge.
  drop_description(img);
  ASSERT_EQ(run_tool(dir, {"adopt", "@d.img", "--cylinders", "40", "--heads", "4", "--removable"}).status, 0);
  after = run_tool(dir, {"show", "@d.img"});
  EXPECT_THAT(after.out, HasSubstr("removable: yes\n"));
  EXPECT_THAT(after.out, HasSubstr("formats:\n  cylinder 0 head 0: interleave 1\n"
                                   "  cylinder 0 head 1: interleave 1, bad-block IDs: 1\n"));
  EXPECT_TRUE(file_bytes(img) == raw);
}

TEST(Adopt, TheProgramThenReadsTheTableFromBlock0) {
  TempDir dir;
  std::string img = prepared_disk(dir / "d.img", kListed);
  drop_description(img);
  ASSERT_EQ(run_tool(dir, {"adopt", "@d.img", "--cylinders", "40", "--heads", "4"}).status, 0);
  Session s("\n\ncmd_disks.cnf\n2\n\n\nDISPLAY\nRDCHK ALL\n");
  s.opt.disk0 = {img};
  copy_source_file("commands/testdata/cmd_disks.cnf", s.dir / "cmd_disks.cnf");
  ASSERT_EQ(s.run(), 0) << s.err();
  EXPECT_THAT(s.out(), HasSubstr("Alternate Sector Table:\n\nEntry\tCyl\tHead\tSector\n"
                                 "-----\t---\t----\t------\n"
                                 "1\t0\t1\t1\n2\t15\t1\t0\n3\t30\t2\t16\n"));
  // Every ID reads, and the flagged ones are listed: the check is silent.
  EXPECT_THAT(s.out(), testing::Not(HasSubstr("Bad sector at")));
  EXPECT_EQ(s.err(), "");
}

TEST(Adopt, RefusesWithOneLineAndTheStatus) {
  TempDir dir;
  const int64_t size = 40 * 4 * 17 * 512;
  std::string dump(size, '\0');
  for (int64_t i = 0; i < size; ++i) dump[i] = char(i * 7 % 251); // no record in block 0
  write_file(dir / "raw.img", dump);
  write_file(dir / "trk.img", dump);
  write_file(dir / "trk.img.trk", "");
  write_file(dir / "short.img", dump.substr(512));
  write_file(dir / "long.img", dump + std::string(512, '\0'));
  fs::create_directory(dir / "folder");
  prepared_disk(dir / "other.img", kListed);
  drop_description(dir / "other.img");

  struct Row {
    std::vector<std::string> words;
    int status;
    std::string out, err; // expected in standard output, standard error
  };
  const std::string sizes = " bytes, not the 1392640 of 40 cylinders, 4 heads and 17 sectors of 512 bytes";
  const Row rows[] = {
      {{"adopt", "@raw.img", "--cylinders", "40", "--heads", "4"}, 0,
       "every track formatted with interleave 1; no bad-sector table record in block 0, so no ID is flagged bad\n", ""},
      {{"adopt", "@raw.img", "--cylinders", "40", "--heads", "4"}, 1, "", dir / "raw.img.json: already exists"},
      {{"adopt", "@trk.img", "--cylinders", "40", "--heads", "4"}, 1, "", dir / "trk.img.trk: already exists"},
      {{"adopt", "@short.img", "--cylinders", "40", "--heads", "4"}, 1, "", dir / "short.img: holds 1392128" + sizes},
      {{"adopt", "@long.img", "--cylinders", "40", "--heads", "4"}, 1, "", dir / "long.img: holds 1393152" + sizes},
      {{"adopt", "@short.img", "--cylinders", "41", "--heads", "4"}, 1, "", "not the 1427456 of 41 cylinders"},
      {{"adopt", "@none.img", "--cylinders", "40", "--heads", "4"}, 1, "",
       dir / "none.img: cannot open: No such file or directory"},
      {{"adopt", "@folder", "--cylinders", "40", "--heads", "4"}, 1, "", dir / "folder: a folder, not a regular file"},
      {{"adopt", "@short.img", "--cylinders", "40", "--heads", "1"}, 2, "", "heads must be 2 to 16\nusage:"},
      {{"adopt", "@short.img", "--cylinders", "1025", "--heads", "2"}, 2, "", "cylinders must be 1 to 1024\nusage:"},
      {{"adopt", "@short.img", "--cylinders", "40", "--heads", "4", "--interleave", "0"}, 2, "",
       "--interleave must be 1 to 16\nusage:"},
      {{"adopt", "@short.img", "--cylinders", "40", "--heads", "4", "--interleave", "17"}, 2, "",
       "--interleave must be 1 to 16"},
      {{"adopt", "@short.img", "--cylinders", "40"}, 2, "", "--heads is required"},
      // The same size in another geometry: the record is not this disk's.
      {{"adopt", "@other.img", "--cylinders", "20", "--heads", "8"}, 0,
       "block 0's record does not describe this disk's geometry, so no ID is flagged bad\n", ""},
  };
  for (const Row& r : rows) {
    std::string shown;
    for (auto& w : r.words) shown += w + " ";
    SCOPED_TRACE(shown);
    ToolRun got = run_tool(dir, r.words);
    EXPECT_EQ(got.status, r.status) << got.err;
    EXPECT_THAT(got.out, HasSubstr(r.out));
    EXPECT_THAT(got.err, HasSubstr(r.err));
    if (r.status == 1) {
      EXPECT_EQ(std::count(got.err.begin(), got.err.end(), '\n'), 1) << got.err;
    }
  }
  EXPECT_TRUE(file_bytes(dir / "raw.img") == dump);
  for (const char* name : {"short.img", "long.img", "none.img", "folder"}) {
    EXPECT_FALSE(fs::exists(dir / (std::string(name) + ".json"))) << name;
    EXPECT_FALSE(fs::exists(dir / (std::string(name) + ".trk"))) << name;
  }
  EXPECT_FALSE(fs::exists(dir / "trk.img.json"));
  EXPECT_THAT(run_tool(dir, {"show", "@raw.img"}).out,
              HasSubstr("formats:\n  cylinder 0 head 0 to cylinder 39 head 3: interleave 1\n"
                        "block 0: no bad-sector table record\n"));
}

// A raw image that is not a regular file is refused at once (in a child
// process, so that a wait on a FIFO shows as a time-out), and nothing is
// made beside it.
TEST(Adopt, RefusesARawImageThatIsNotARegularFileAtOnce) {
  TempDir dir;
  const std::string tool = std::string(kBinaryDir) + "/rivuzaz-disk";
  int n = 0;
  for (const SpecialFile& kind : special_files()) {
    SCOPED_TRACE(kind.name);
    const std::string name = "odd" + std::to_string(n++);
    kind.make(dir / name);
    const mode_t before = file_type(dir / name);
    ChildResult r =
        run_shell("exec '" + tool + "' adopt " + name + " --cylinders 2 --heads 2 </dev/null", dir.path(), {}, 10);
    EXPECT_FALSE(r.timed_out);
    EXPECT_TRUE(r.exited && r.status == 1) << r.describe();
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "rivuzaz-disk: " + name + ": " + kind.says + ", not a regular file\n");
    EXPECT_EQ(file_type(dir / name), before);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / (name + ".json"))));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / (name + ".trk"))));
  }
}

TEST(Adopt, AFailedWriteLeavesNeitherFile) {
  TempDir dir;
  write_file(dir / "raw.img", std::string(2 * 2 * 17 * 512, '\0'));
  const FaultyIo::Fault faults[] = {{FaultyIo::kFsync, EIO, ""},                      // the track file
                                    {FaultyIo::kRename, ENOSPC, "raw.img.json"}};     // the description
  for (const FaultyIo::Fault& fault : faults) {
    FaultyIo io;
    io.faults = {fault};
    std::ostringstream out;
    try {
      adopt_image(io, {dir / "raw.img", {2, 2}, 1, false}, out);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
      EXPECT_THAT(f.why, HasSubstr(": cannot write: "));
    }
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename());
    EXPECT_THAT(left, testing::ElementsAre("raw.img"));
  }
}

} // namespace
} // namespace rz::test
