// export --disk: what it reports, what the exported disk holds block by
// block against what the companion driver reads from the prepared disk,
// that the prepared disk is never changed, and every refusal.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string_view>

#include "commands/dosvol.h"
#include "platform/le.h"
#include "tests/support/chip_rig.h"
#include "tests/support/driver_view.h"
#include "tests/support/faulty_io.h"
#include "tests/support/pc_disks.h"
#include "tests/support/tool_run.h"
#include "tools/disk_tool.h"
#include "tools/pc_export.h"

namespace rz::test {
namespace {

ToolRun tool(std::vector<std::string> words) {
  static const TempDir here; // no word names a file in it
  return run_tool(here, std::move(words));
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// What is in the folder, names only.
std::vector<std::string> names(const std::string& dir) {
  std::vector<std::string> v;
  for (auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename());
  std::sort(v.begin(), v.end());
  return v;
}

// The eight units' partitions on the exported disk: their starts (one
// track after their records, at the first cylinder of 68 blocks after the
// partition before) and sizes.
constexpr int64_t kStarts[8] = {34, 357, 765, 1105, 1513, 1853, 2261, 2601};
constexpr int64_t kBlocks[8] = {306, 340, 289, 391, 272, 357, 323, 408};
constexpr int64_t kFroms[8] = {34, 340, 680, 969, 1360, 1632, 1989, 2312};

class PcExportTest : public ::testing::Test {
 protected:
  const std::string& image_ = eight_unit_disk();
  TempDir dir;
};

TEST_F(PcExportTest, SaysWhatMovedAndHowTheDiskGrew) {
  ToolRun r = tool({"export", image_, "--disk", dir / "pc.img"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "logical unit 1 moved from cylinder 5 head 0 (block 340) to cylinder 5 head 1 (block 357), behind its "
            "extended boot record\n"
            "logical unit 2 moved from cylinder 10 head 0 (block 680) to cylinder 11 head 1 (block 765), behind its "
            "extended boot record\n"
            "logical unit 3 moved from cylinder 14 head 1 (block 969) to cylinder 16 head 1 (block 1105), behind its "
            "extended boot record\n"
            "logical unit 4 moved from cylinder 20 head 0 (block 1360) to cylinder 22 head 1 (block 1513), behind "
            "its extended boot record\n"
            "logical unit 5 moved from cylinder 24 head 0 (block 1632) to cylinder 27 head 1 (block 1853), behind "
            "its extended boot record\n"
            "logical unit 6 moved from cylinder 29 head 1 (block 1989) to cylinder 33 head 1 (block 2261), behind "
            "its extended boot record\n"
            "logical unit 7 moved from cylinder 34 head 0 (block 2312) to cylinder 38 head 1 (block 2601), behind "
            "its extended boot record\n"
            "the disk grows from 40 to 45 cylinders: with each extended boot record at the start of a cylinder, "
            "logical unit 7 ends on cylinder 44 head 0\n"
            "3 listed sectors taken from the alternates\n" +
                dir / "pc.img" +
                ": 45 cylinders, 4 heads, 17 sectors a track (3060 blocks): logical unit 0 the primary DOS "
                "partition, units 1 to 7 logical drives\n");
  EXPECT_EQ(names(dir.path()), std::vector<std::string>{"pc.img"});
}

TEST(PcExportReport, LinesForWhatMovedAndGrew) {
  struct Row {
    const char* what;
    Geometry g;
    std::vector<UnitSpan> units;
    const char* lines;
  };
  const Row rows[] = {
      {"one unit: nothing to say", {306, 4}, {{34, 20774}}, ""},
      {"free cylinders at the end take the growth", {20, 2}, {{34, 136}, {170, 170}},
       "logical unit 1 moved from cylinder 5 head 0 (block 170) to cylinder 5 head 1 (block 187), behind its "
       "extended boot record\n"},
      // The sample type 70MB 1024x8: three units of 2728, 2728 and 2732
      // tracks after 4 alternate tracks.
      {"past cylinder 1023", {1024, 8}, {{68, 46376}, {46444, 46376}, {92820, 46444}},
       "logical unit 1 moved from cylinder 341 head 4 (block 46444) to cylinder 342 head 1 (block 46529), behind "
       "its extended boot record\n"
       "logical unit 2 moved from cylinder 682 head 4 (block 92820) to cylinder 684 head 1 (block 93041), behind "
       "its extended boot record\n"
       "the disk grows from 1024 to 1026 cylinders: with each extended boot record at the start of a cylinder, "
       "logical unit 2 ends on cylinder 1025 head 4\n"
       "cylinders from 1024 on are past what a PC BIOS reaches: the partition table gives them by their LBA only\n"
       "a BIOS that translates the geometry reads the boot records' CHS fields in the wrong places: give an emulator "
       "the disk's 1026 cylinders, 8 heads and 17 sectors untranslated (QEMU: -device "
       "ide-hd,cyls=1026,heads=8,secs=17,bios-chs-trans=none; Bochs: cylinders=1026, heads=8, spt=17, "
       "translation=none)\n"},
      {"the room of the alternates keeps the disk at its cylinders", {5, 2}, {{34, 51}, {85, 85}},
       "logical unit 0 moved from cylinder 1 head 0 (block 34) to cylinder 0 head 1 (block 17), the track after the "
       "master boot record\n"}, // unit 1 stays, its record where unit 0 ended
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(describe_pc_layout(lay_out_pc_disk(r.g, r.units), r.g.cylinders), r.lines);
  }
}

TEST_F(PcExportTest, PartitionsHoldWhatTheDriverReadsAndNothingElseIsWritten) {
  const std::string files[] = {image_, sidecar_path(image_), track_path(image_)};
  std::vector<std::string> before;
  for (auto& f : files) before.push_back(slurp(f));
  const std::string pc = dir / "pc.img";
  ASSERT_EQ(tool({"export", image_, "--disk", pc}).status, 0);
  for (size_t i = 0; i < std::size(files); ++i) EXPECT_TRUE(slurp(files[i]) == before[i]) << files[i];

  const DriverView src = driver_view(image_, 4, table_capacity(2));
  ASSERT_EQ(src.entries.size(), 3u);
  const std::string raw = slurp(pc);
  ASSERT_EQ(raw.size(), 3060u * 512);
  auto block = [&](int64_t b) { return std::string_view(raw).substr(size_t(b) * 512, 512); };
  std::vector<char> owner(3060, 0); // what each block is: M, E, P or nothing
  owner[0] = 'M';
  for (int n = 0; n < 8; ++n) {
    SCOPED_TRACE("unit " + std::to_string(n));
    if (n > 0) owner[size_t(kStarts[n] - 17)] = 'E';
    for (int64_t i = 0; i < kBlocks[n]; ++i) {
      owner[size_t(kStarts[n] + i)] = 'P';
      if (i > 0) {
        EXPECT_EQ(std::hash<std::string_view>{}(block(kStarts[n] + i)), src.sectors[size_t(kFroms[n] + i)])
            << "block " << i;
      }
    }
    // The boot record differs only in its jump and from the hidden
    // sectors to the end of the boot code: MS-DOS 4.0's fields, with the
    // unit's label and its start as the serial.
    const std::vector<uint8_t> was = read_block(image_, kFroms[n]);
    std::string_view now = block(kStarts[n]);
    for (int off = 0; off < 512; ++off) {
      if (off < 3 || (off >= kBrHidden && off < kBrCode + 5)) continue;
      EXPECT_EQ(uint8_t(now[size_t(off)]), was[size_t(off)]) << "offset " << off;
    }
    EXPECT_EQ(now.substr(0, 3), "\xEB\x3C\x90");
    auto le32 = [&](int off) { return r32l(reinterpret_cast<const uint8_t*>(now.data()) + off); };
    EXPECT_EQ(le32(kBrHidden32), uint32_t(kStarts[n]));
    EXPECT_EQ(le32(kBrTotal32), 0u);
    EXPECT_EQ(now.substr(kBrDrive, 3), std::string_view("\x80\x00\x29", 3));
    EXPECT_EQ(le32(kBrSerial), uint32_t(kStarts[n]));
    EXPECT_EQ(now.substr(kBrLabel, 19), "UNIT" + std::to_string(n) + "      FAT12   ");
    EXPECT_EQ(now.substr(kBrCode, 2), "\xCD\x18");
  }
  for (int64_t b = 0; b < 3060; ++b)
    if (!owner[size_t(b)]) {
      EXPECT_EQ(block(b), std::string(512, '\0')) << "block " << b << " is in no partition";
    }
}

TEST_F(PcExportTest, RefusalsLeaveNothingBehind) {
  Session two;
  const std::string half = prepare_disk(two, kTwoUnits, "CLEARAST\nFORMAT 0\nYES\n");
  make_image(dir / "blank.img", 4, 2);
  write_file(dir / "there.img", "keep me");
  struct Row {
    std::vector<std::string> words; // "@NAME" is a file in the test's folder
    int status;
    const char* err;
  };
  const Row rows[] = {
      {{"export", "@blank.img", "--disk", "@out.img"}, 1, "blank.img: no bad-sector table record in block 0\n"},
      {{"export", half, "--disk", "@out.img"}, 1, "disk.img: logical unit 1: cylinder 8 head 0 is not formatted\n"},
      {{"export", image_, "--disk", "@there.img"}, 1, "there.img: already exists (--force replaces it)\n"},
      {{"export", image_, "--disk", "@there.img", "--vhd"}, 1, "there.img: already exists (--force replaces it)\n"},
      {{"export", image_, "--disk", image_, "--force"}, 1, ", one of the disk image's own files\n"},
      {{"export", image_, "--disk", image_ + ".trk", "--force"}, 1, ".trk, one of the disk image's own files\n"},
      {{"export", "@none.img", "--disk", "@out.img"}, 1, "none.img: no such disk image"},
      {{"export", image_, "--disk", "@nowhere/out.img"}, 1, "out.img: cannot create: No such file or directory\n"},
      {{"export", image_}, 2, "export needs --unit N OUT, or --disk OUT [--vhd]\nusage:"},
      {{"export", image_, "--vhd"}, 2, "export needs --unit N OUT, or --disk OUT [--vhd]\nusage:"},
      {{"export", "--disk", "@out.img"}, 2, "IMAGE is required"},
      {{"export", image_, "--disk"}, 2, "usage:"},
  };
  const std::string trk = slurp(image_ + ".trk");
  for (const Row& r : rows) {
    std::vector<std::string> words;
    std::string shown;
    for (auto& w : r.words) {
      words.push_back(w.rfind("@", 0) == 0 ? dir / w.substr(1) : w);
      shown += w + " ";
    }
    SCOPED_TRACE(shown);
    ToolRun got = tool(words);
    EXPECT_EQ(got.status, r.status);
    EXPECT_EQ(got.out, "");
    EXPECT_NE(got.err.find(r.err), std::string::npos) << got.err;
    if (r.status == 1) {
      EXPECT_EQ(std::count(got.err.begin(), got.err.end(), '\n'), 1) << got.err;
    }
    EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"blank.img", "blank.img.json", "blank.img.trk",
                                                           "there.img"}));
  }
  EXPECT_EQ(slurp(dir / "there.img"), "keep me");
  EXPECT_TRUE(slurp(image_ + ".trk") == trk);

  ToolRun forced = tool({"export", image_, "--disk", dir / "there.img", "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(std::filesystem::file_size(dir / "there.img"), 3060u * 512);
}

TEST_F(PcExportTest, RefusesAnImageInUse) {
  ChipRig rig({image_});
  ToolRun r = tool({"export", image_, "--disk", dir / "pc.img"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("disk.img: in use by another process"), std::string::npos) << r.err;
  EXPECT_TRUE(names(dir.path()).empty());
}

TEST_F(PcExportTest, AFailedWriteLeavesNoFile) {
  struct Row {
    const char* what;
    FaultyIo::Fault fault;
    bool vhd, replace;
    const char* err;
  };
  const Row rows[] = {
      {"a full disk", {FaultyIo::kPwrite, ENOSPC}, false, false, "pc.img: cannot write: No space left on device"},
      {"a full disk at the footer", {FaultyIo::kPwrite, ENOSPC, "", 3060 * 512}, true, false,
       "pc.img: cannot write: No space left on device"},
      {"the flush", {FaultyIo::kFsync, EIO}, false, false, "pc.img: cannot write: Input/output error"},
      {"the rename over an old file", {FaultyIo::kRename, EROFS}, false, true,
       "pc.img: cannot write: Read-only file system"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.replace) write_file(dir / "pc.img", "old");
    FaultyIo io;
    io.faults = {r.fault};
    std::string report;
    std::string e = export_pc_disk({image_, dir / "pc.img", r.vhd, r.replace}, io, &report);
    EXPECT_NE(e.find(r.err), std::string::npos) << e;
    EXPECT_GT(io.failed, 0);
    EXPECT_EQ(report, "");
    if (r.replace) {
      EXPECT_EQ(slurp(dir / "pc.img"), "old");
      std::filesystem::remove(dir / "pc.img");
    }
    EXPECT_TRUE(names(dir.path()).empty());
  }
}

} // namespace
} // namespace rz::test
