// export --unit and import --unit: a unit's volume as the companion driver
// reads it, checked with FAT tools nobody here wrote (mtools, fsck.fat,
// sleuthkit where installed); their refusals; failed writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>
#include <tuple>

#include "tests/support/child.h"
#include "tests/support/chip_rig.h"
#include "tests/support/fat_tools.h"
#include "tests/support/faulty_io.h"
#include "tests/support/prepared_disk.h"
#include "tests/support/shell.h"
#include "tests/support/special_files.h"
#include "tests/support/tool_run.h"
#include "tools/tool_fail.h"
#include "tools/unit_io.h"

namespace rz::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The commands with their report collected as text, also when they fail.
void export_unit(FileIo& io, const std::string& image, int unit, const std::string& to, bool force,
                 std::string* out) {
  std::ostringstream o;
  struct Keep {
    std::ostringstream& o;
    std::string* out;
    ~Keep() { *out += o.str(); }
  } keep{o, out};
  rz::export_unit(io, image, unit, to, force, o);
}
void import_unit(FileIo& io, const std::string& image, int unit, const std::string& from, std::string* out) {
  std::ostringstream o;
  struct Keep {
    std::ostringstream& o;
    std::string* out;
    ~Keep() { *out += o.str(); }
  } keep{o, out};
  rz::import_unit(io, image, unit, from, o);
}

// Blocks of the prepared disk: unit 0's first FAT sector (cylinder 0,
// head 1, sector 1) listed with alternate block 1, and unit 1's boot
// record (cylinder 15, head 1, sector 0) with alternate block 2.
constexpr int64_t kFat0 = 18, kBoot1 = kUnit1First;
const std::vector<astent> kListed{{0, 1, 1}, {15, 1, 0}};

std::string block(const std::string& bytes, int64_t b) { return bytes.substr(size_t(b) * 512, 512); }

void copy_disk(const std::string& from, const std::string& to) {
  for (const char* ext : {"", ".json", ".trk"}) fs::copy_file(from + ext, to + ext);
}

// fsck.fat -n finds nothing but the label, which the boot record of
// MS-DOS 2 and 3 does not repeat.
void expect_clean_fat(const std::string& vol) { EXPECT_EQ(fsck_findings(vol), ""); }

TEST(UnitExport, GivesTheVolumeTheDriverReadsWithListedSectorsFromTheirAlternates) {
  TempDir dir;
  std::string img = prepared_disk(dir / "d.img", kListed);
  const std::string raw = file_bytes(img);
  // The listed sectors' own places hold what the format left, their
  // alternates the data.
  ASSERT_NE(block(raw, kFat0), block(raw, 1));
  ASSERT_NE(block(raw, kBoot1), block(raw, 2));

  struct Case {
    int unit;
    int64_t first, blocks, listed, alternate;
    const char* label;
  };
  for (const Case& c : {Case{0, kUnit0First, kUnit0Blocks, kFat0, 1, "DATA"},
                        Case{1, kUnit1First, kUnit1Blocks, kBoot1, 2, "SECOND"}}) {
    SCOPED_TRACE(c.unit);
    const std::string vol = dir / ("u" + std::to_string(c.unit) + ".vol");
    ToolRun r = run_tool(dir, {"export", "@d.img", "--unit", std::to_string(c.unit), vol});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, img + ": logical unit " + std::to_string(c.unit) + " (" + std::to_string(c.blocks) +
                         " blocks) to " + vol + "; 1 listed sector taken from its alternate\n");
    std::string want = raw.substr(size_t(c.first) * 512, size_t(c.blocks) * 512);
    want.replace(size_t(c.listed - c.first) * 512, 512, block(raw, c.alternate));
    EXPECT_TRUE(file_bytes(vol) == want);

    std::string out;
    EXPECT_EQ(shell("mdir -i " + vol + " ::", &out), 0) << out;
    EXPECT_THAT(out, HasSubstr(std::string("Volume in drive : is ") + c.label));
    expect_clean_fat(vol);
    if (installed("fsstat")) {
      EXPECT_EQ(shell("fsstat -f fat " + vol, &out), 0) << out;
      EXPECT_THAT(out, HasSubstr("File System Type: FAT12"));
      EXPECT_THAT(out, HasSubstr(std::string("Volume Label (Root Directory): ") + c.label));
    }
  }
  // In place, unit 0's FAT is the format's filler.
  std::string out;
  EXPECT_NE(shell("mdir -i " + img + "@@" + std::to_string(kUnit0First * 512) + " ::", &out), 0) << out;
}

TEST(UnitImport, FilesCopiedInWithMtoolsComeBackIdenticalAndOnlyTheUnitChanges) {
  TempDir dir;
  std::string img = prepared_disk(dir / "d.img", kListed);
  const std::string vol = dir / "u0.vol", again = dir / "again.vol";
  ASSERT_EQ(run_tool(dir, {"export", "@d.img", "--unit", "0", vol}).status, 0);
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "line " + std::to_string(i) + "\n";
  write_file(dir / "in.txt", text);
  std::string out;
  ASSERT_EQ(shell("mcopy -i " + vol + " " + dir / "in.txt" + " ::/TEST.TXT && mmd -i " + vol + " ::SUB && mcopy -i " +
                      vol + " " + kSourceDir + "/RIVUZAZ.CNF ::SUB",
                  &out),
            0)
      << out;
  const std::string before = file_bytes(img), volume = file_bytes(vol);
  // The files changed the first FAT sector, the listed one.
  ASSERT_NE(block(volume, kFat0 - kUnit0First), block(before, 1));

  ToolRun r = run_tool(dir, {"import", "@d.img", "--unit", "0", vol});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, img + ": " + vol + " into logical unit 0 (1020 blocks); 1 listed sector written to its alternate\n");
  EXPECT_EQ(r.err, "");
  const std::string after = file_bytes(img);
  ASSERT_EQ(after.size(), before.size());
  int64_t wrong = 0;
  for (int64_t b = 0; b < int64_t(after.size() / 512); ++b) {
    std::string want = block(before, b);
    if (b == 1) want = block(volume, kFat0 - kUnit0First);
    else if (b >= kUnit0First && b < kUnit0First + kUnit0Blocks && b != kFat0) want = block(volume, b - kUnit0First);
    if (block(after, b) != want && ++wrong < 5) ADD_FAILURE() << "block " << b;
  }
  EXPECT_EQ(wrong, 0);

  ASSERT_EQ(run_tool(dir, {"export", "@d.img", "--unit", "0", again}).status, 0);
  EXPECT_TRUE(file_bytes(again) == volume);
  ASSERT_EQ(shell("mcopy -n -i " + again + " ::/TEST.TXT " + dir / "back.txt", &out), 0) << out;
  EXPECT_EQ(file_bytes(dir / "back.txt"), text);
  expect_clean_fat(again);
  if (installed("fls")) {
    EXPECT_EQ(shell("fls -r -f fat " + again, &out), 0) << out;
    EXPECT_THAT(out, HasSubstr("TEST.TXT"));
    EXPECT_THAT(out, HasSubstr("RIVUZAZ.CNF"));
  }
}

// A 10 x 2 disk whose table has 17 entries: the seventeenth alternate lies
// in the second alternate track, left unformatted.
void disk_with_unformatted_alternates(const std::string& path) {
  make_image(path, 10, 2);
  std::vector<uint8_t> rec(512);
  const uint8_t head[] = {0x3B, 0x6D, 9, 0, 1, 16, 0, 2, 0, 9, 0, 1, 0, 0, 18, 0};
  std::copy(std::begin(head), std::end(head), rec.begin());
  rec[51] = 17;
  for (int s = 0; s < 17; ++s) rec[52 + 4 * s] = 1, rec[52 + 4 * s + 3] = uint8_t(s); // cylinder 1 head 0
  ChipRig rig({path});
  for (int c = 0; c < 10; ++c)
    for (int h = 0; h < 2; ++h)
      if (c != 0 || h != 1) rig.format(c, h, interleaved(1));
  rig.write(0, 0, 0, rec);
}

TEST(UnitExportImport, RefuseWithOneLineAndTheStatus) {
  TempDir dir;
  std::string img = prepared_disk(dir / "d.img", kListed);
  make_image(dir / "fresh.img", 40, 4);
  disk_with_unformatted_alternates(dir / "alts.img");
  for (const char* name : {"short", "long", "kept", "holey"}) copy_disk(img, dir / (std::string(name) + ".img"));
  fs::resize_file(dir / "short.img", fs::file_size(img) - 512);
  fs::resize_file(dir / "long.img", fs::file_size(img) + 512);
  plant_kept_copy(dir / "kept.img", true);
  {
    std::fstream trk(dir / "holey.img.trk", std::ios::in | std::ios::out | std::ios::binary);
    trk.seekp(16 + 40 * (30 * 4 + 2));
    trk.write(std::string(40, '\0').data(), 40); // cylinder 30 head 2: unformatted
  }
  write_file(dir / "short.vol", std::string(1000, 'x'));
  write_file(dir / "long.vol", std::string(kUnit0Blocks * 512 + 512, 'x'));
  fs::create_directory(dir / "folder");

  struct Row {
    std::vector<std::string> words; // "@NAME" is a file in the folder
    int status;
    std::string err; // expected in standard error
  };
  const std::string lu2 = img + ": block 0's record has no logical unit 2 (units 0 to 1)";
  const std::string kept = dir / "kept.img.keep: holds an interrupted change of the disk; start rivuzaz on it to "
                                 "put that back first";
  const std::string holey = dir / "holey.img: cylinder 30 head 2 of logical unit 1 is unformatted";
  // In order on one folder: each row sees what the rows before made.
  const Row rows[] = {
      {{"export", "@d.img", "--unit", "0", "@u0.vol"}, 0, ""},
      {{"export", "@d.img", "--unit", "0", "@u0.vol"}, 1, dir / "u0.vol: already exists (--force replaces it)"},
      {{"export", "@d.img", "--unit", "0", "@u0.vol", "--force"}, 0, ""},
      {{"export", "@d.img", "--unit", "0", "@d.img", "--force"}, 1, img + ": is " + img + ", one of the disk image's"},
      {{"export", "@d.img", "--unit", "0", "@d.img.trk", "--force"}, 1, "d.img.trk, one of the disk image's own files"},
      {{"export", "@d.img", "--unit", "2", "@x.vol"}, 1, lu2},
      {{"export", "@d.img", "@x.vol"}, 2, "export needs --unit N OUT, or --disk OUT [--vhd]\nusage:"},
      {{"export", "@d.img", "--unit", "8", "@x.vol"}, 2, "--unit must be 0 to 7\nusage:"},
      {{"export", "@d.img", "--unit", "-1", "@x.vol"}, 2, "usage:"},
      {{"export", "@d.img", "--unit", "one", "@x.vol"}, 2, "usage:"},
      {{"export", "@d.img", "--unit", "0"}, 2, "export --unit N needs OUT\nusage:"},
      {{"export", "@fresh.img", "--unit", "0", "@x.vol"}, 1, dir / "fresh.img: no bad-sector table record in block 0"},
      {{"export", "@holey.img", "--unit", "1", "@x.vol"}, 1, holey},
      {{"export", "@holey.img", "--unit", "0", "@h0.vol"}, 0, ""},
      {{"export", "@alts.img", "--unit", "0", "@x.vol"}, 1,
       dir / "alts.img: cylinder 0 head 1, holding alternates of logical unit 0, is unformatted"},
      {{"export", "@short.img", "--unit", "0", "@x.vol"}, 1, dir / "short.img: holds 1392128 bytes, not the 1392640"},
      {{"export", "@long.img", "--unit", "0", "@x.vol"}, 1, dir / "long.img: holds 1393152 bytes, not the 1392640"},
      {{"export", "@kept.img", "--unit", "0", "@x.vol"}, 1, kept},
      {{"export", "@none.img", "--unit", "0", "@x.vol"}, 1, dir / "none.img: no such disk image"},
      {{"export", "@d.img", "--unit", "0", "@nowhere/x.vol"}, 1, dir / "nowhere/x.vol: cannot create"},
      {{"import", "@d.img", "--unit", "0", "@short.vol"}, 1,
       dir / "short.vol: holds 1000 bytes, not the 522240 of logical unit 0 (1020 blocks)"},
      {{"import", "@d.img", "--unit", "0", "@long.vol"}, 1, dir / "long.vol: holds 522752 bytes, not the 522240"},
      {{"import", "@d.img", "--unit", "1", "@u0.vol"}, 1,
       dir / "u0.vol: holds 522240 bytes, not the 861696 of logical unit 1 (1683 blocks)"},
      {{"import", "@d.img", "--unit", "0", "@missing.vol"}, 1,
       dir / "missing.vol: cannot open: No such file or directory"},
      {{"import", "@d.img", "--unit", "0", "@folder"}, 1, dir / "folder: a folder, not a regular file"},
      {{"import", "@d.img", "--unit", "2", "@u0.vol"}, 1, lu2},
      {{"import", "@d.img", "@u0.vol"}, 2, "--unit is required\nusage:"},
      {{"import", "@d.img", "--unit", "0"}, 2, "VOLUME is required"},
      {{"import", "@fresh.img", "--unit", "0", "@u0.vol"}, 1, "fresh.img: no bad-sector table record in block 0"},
      {{"import", "@holey.img", "--unit", "1", "@u0.vol"}, 1, holey},
      {{"import", "@kept.img", "--unit", "0", "@u0.vol"}, 1, kept},
      {{"import", "@short.img", "--unit", "0", "@u0.vol"}, 1, "short.img: holds 1392128 bytes"},
      {{"import", "@d.img", "--unit", "0", "@u0.vol"}, 0, ""}, // its own volume: nothing changes
  };
  const std::string disk = file_bytes(img);
  for (const Row& r : rows) {
    std::string shown;
    for (auto& w : r.words) shown += w + " ";
    SCOPED_TRACE(shown);
    ToolRun got = run_tool(dir, r.words);
    EXPECT_EQ(got.status, r.status) << got.err;
    EXPECT_THAT(got.err, HasSubstr(r.err));
    if (r.status == 1) {
      EXPECT_EQ(std::count(got.err.begin(), got.err.end(), '\n'), 1) << got.err;
    }
    if (r.status == 0) {
      EXPECT_EQ(got.err, "");
    }
  }
  EXPECT_TRUE(file_bytes(img) == disk);
  EXPECT_FALSE(fs::exists(dir / "x.vol"));
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST(UnitExport, ReplacesALinkAtOutNotTheFileItNames) {
  TempDir dir;
  prepared_disk(dir / "d.img");
  write_file(dir / "target.txt", "keep me");
  fs::create_symlink(dir / "target.txt", dir / "link.vol");
  EXPECT_EQ(run_tool(dir, {"export", "@d.img", "--unit", "0", "@link.vol"}).status, 1);
  ASSERT_EQ(run_tool(dir, {"export", "@d.img", "--unit", "0", "@link.vol", "--force"}).status, 0);
  EXPECT_EQ(file_bytes(dir / "target.txt"), "keep me");
  EXPECT_FALSE(fs::is_symlink(dir / "link.vol"));
  EXPECT_EQ(fs::file_size(dir / "link.vol"), uint64_t(kUnit0Blocks * 512));
}

// A run of the real program on the disk, waiting at its prompt until
// the test lets it go on.
class RunningProgram {
 public:
  explicit RunningProgram(const TempDir& dir) : dir_(dir) {
    copy_source_file("commands/testdata/cmd_disks.cnf", dir / "cmd_disks.cnf");
    std::string cmd = "cd '" + dir.path() + "' && exec '" + kBinaryDir + "/rivuzaz' --disk0 d.img > out.txt 2>&1";
    p_ = popen(cmd.c_str(), "w");
    if (!p_) return;
    std::fputs("\n\ncmd_disks.cnf\n2\n\n\n", p_);
    std::fflush(p_);
  }
  // Whether the program has reached its prompt (it then holds the disk).
  bool at_prompt() {
    for (int i = 0; p_ && i < 3000; ++i) {
      if (fs::exists(dir_ / "out.txt") && file_bytes(dir_ / "out.txt").find("Cmd: ") != std::string::npos)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // EXIT; the program's exit status.
  int exit() {
    std::fputs("EXIT\n", p_);
    int st = pclose(p_);
    p_ = nullptr;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  ~RunningProgram() {
    if (p_) exit();
  }

 private:
  const TempDir& dir_;
  FILE* p_ = nullptr;
};

TEST(UnitExportImport, RefuseADiskARunningProgramHolds) {
  TempDir dir;
  prepared_disk(dir / "d.img", kListed);
  ASSERT_EQ(run_tool(dir, {"export", "@d.img", "--unit", "0", "@u0.vol"}).status, 0);
  RunningProgram prog(dir);
  ASSERT_TRUE(prog.at_prompt()) << file_bytes(dir / "out.txt");
  for (std::vector<std::string> words : {std::vector<std::string>{"export", "@d.img", "--unit", "0", "@x.vol"},
                                         {"import", "@d.img", "--unit", "0", "@u0.vol"},
                                         {"adopt", "@d.img", "--cylinders", "40", "--heads", "4"}}) {
    SCOPED_TRACE(words[0]);
    ToolRun r = run_tool(dir, words);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "rivuzaz-disk: " + dir / "d.img: in use by another process\n");
  }
  EXPECT_EQ(prog.exit(), 0);
  EXPECT_FALSE(fs::exists(dir / "x.vol"));
}

// A VOLUME that is not a regular file is refused at once, in a child
// process so that a wait on a FIFO while the disk is locked shows as a
// time-out: the disk is as it was, and free for the next command.
TEST(UnitImport, RefusesAVolumeThatIsNotARegularFileAtOnce) {
  TempDir dir;
  const std::string img = prepared_disk(dir / "d.img");
  const std::string disk = file_bytes(img);
  const std::string tool = std::string(kBinaryDir) + "/rivuzaz-disk";
  int n = 0;
  for (const SpecialFile& kind : special_files()) {
    SCOPED_TRACE(kind.name);
    const std::string name = "odd" + std::to_string(n++);
    kind.make(dir / name);
    const mode_t before = file_type(dir / name);
    ChildResult r = run_shell("exec '" + tool + "' import d.img --unit 0 " + name + " </dev/null", dir.path(), {}, 10);
    EXPECT_FALSE(r.timed_out);
    EXPECT_TRUE(r.exited && r.status == 1) << r.describe();
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "rivuzaz-disk: " + name + ": " + kind.says + ", not a regular file\n");
    EXPECT_EQ(file_type(dir / name), before);
  }
  EXPECT_TRUE(file_bytes(img) == disk);
  EXPECT_EQ(run_tool(dir, {"export", "@d.img", "--unit", "0", "@u0.vol"}).status, 0);
}

TEST(UnitImport, AFailedWriteSaysWhereAndStops) {
  TempDir dir;
  std::string img = prepared_disk(dir / "d.img");
  const std::string vol = dir / "u0.vol";
  ASSERT_EQ(run_tool(dir, {"export", "@d.img", "--unit", "0", vol}).status, 0);
  write_file(vol, std::string(kUnit0Blocks * 512, '\x5A'));
  const std::string before = file_bytes(img);
  FaultyIo io;
  io.faults = {{FaultyIo::kPwrite, ENOSPC, "d.img", 30 * kTrackBytes}}; // block 510, in unit 0
  std::string out;
  try {
    import_unit(io, img, 0, vol, &out);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.why, img + ": cannot write block 510 (cylinder 7 head 2 sector 0): No space left on device; "
                           "logical unit 0 is partly imported");
  }
  EXPECT_EQ(out, "");
  const std::string after = file_bytes(img);
  EXPECT_EQ(block(after, 509), std::string(512, '\x5A'));
  EXPECT_EQ(block(after, 510), block(before, 510));

  io.faults = {{FaultyIo::kFsync, EIO, "d.img"}};
  try {
    import_unit(io, img, 0, vol, &out);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.why, img + ": cannot write: Input/output error");
  }
}

TEST(UnitExport, AFailedWriteLeavesNoFile) {
  TempDir dir;
  std::string img = prepared_disk(dir / "d.img");
  const std::string vol = dir / "u0.vol";
  const FaultyIo::Fault faults[] = {{FaultyIo::kPwrite, ENOSPC, "", 100 * 512, -1, -1, true},
                                    {FaultyIo::kFsync, EIO, ""},
                                    {FaultyIo::kOpenWrite, EACCES, ""}};
  const char* why[] = {"No space left on device", "Input/output error", "Permission denied"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(why[i]);
    FaultyIo io;
    io.faults = {faults[i]};
    std::string out;
    try {
      export_unit(io, img, 0, vol, false, &out);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
      EXPECT_THAT(f.why, HasSubstr(vol + ": cannot "));
      EXPECT_THAT(f.why, HasSubstr(why[i]));
    }
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename());
    EXPECT_THAT(left, testing::UnorderedElementsAre("d.img", "d.img.json", "d.img.trk"));
  }
}

} // namespace
} // namespace rz::test
