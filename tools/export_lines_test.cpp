// The lines show gives for other tools, from made-up disks whose export
// layouts are worked out by hand here.
#include "tools/export_lines.h"

#include <gtest/gtest.h>

namespace rz {
namespace {

TEST(ExportLines, ShellWordQuotesOnlyWhatTheShellWouldSplit) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"bad.img", "bad.img"},
      {"/tmp/d-1/bad.img@@8704", "/tmp/d-1/bad.img@@8704"},
      {"my disk.img", "'my disk.img'"},
      {"it's.img", "'it'\\''s.img'"},
      {"a$b", "'a$b'"},
      {"", "''"},
  };
  for (const Case& c : cases) EXPECT_EQ(shell_word(c.in), c.out) << c.in;
}

TEST(ExportLines, ImageStemDropsATrailingDotImgOnly) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"bad.img", "bad"}, {"/d/bad.img", "/d/bad"}, {"disk", "disk"},
      {"a.img.bak", "a.img.bak"}, {"dir/.img", "dir/.img"}, {"x.IMG", "x.IMG"},
  };
  for (const Case& c : cases) EXPECT_EQ(image_stem(c.in), c.out) << c.in;
}

FormatRun run(int64_t first, int64_t last, bool formatted, int interleave) {
  return {first, last, formatted, interleave, {}};
}

TEST(ExportLines, TheInterleaveOfMostFormattedTracks) {
  struct Case {
    std::vector<FormatRun> runs;
    MeasuredInterleave want;
  } cases[] = {
      {{}, {0, 0, 0}},
      {{run(0, 159, false, 0)}, {0, 0, 0}},
      {{run(0, 159, true, 7)}, {7, 160, 160}},
      {{run(0, 9, true, 7), run(10, 10, true, 7), run(11, 159, true, 7)}, {7, 160, 160}},
      {{run(0, 9, true, 3), run(10, 159, true, 7)}, {7, 150, 160}},
      {{run(0, 99, true, 3), run(100, 149, true, 7), run(150, 159, false, 0)}, {3, 100, 150}},
      {{run(0, 3, true, 0), run(4, 5, true, 1)}, {1, 2, 6}},
      {{run(0, 3, true, 0)}, {0, 0, 4}},
  };
  for (const Case& c : cases) {
    const MeasuredInterleave m = measure_interleave(c.runs);
    EXPECT_EQ(m.interleave, c.want.interleave);
    EXPECT_EQ(m.tracks, c.want.tracks);
    EXPECT_EQ(m.formatted, c.want.formatted);
  }
}

// Drive type "TWO UNIT 40x4" as prepared: unit 0 from block 17, 60
// tracks; unit 1 from cylinder 15 head 1 (block 1037), 99 tracks. The
// export keeps unit 0; unit 0 ends on cylinder 15, so the extended
// partition starts cylinder 16 (block 1088), unit 1's volume a track on
// (block 1105), and the disk grows to hold its end (block 2787) in
// cylinder 40. Alone, unit 0 is 61 tracks, a prime: 61 x 1; unit 1 is
// 100: 10 x 10.
ExportInput two_units(const std::string& image) {
  ExportInput in;
  in.image = image;
  in.geometry = {40, 4};
  in.units = {{17, 1020}, {1037, 1683}};
  in.listed = {{3, 1, 4}, {20, 2, 16}};
  in.interleave = {7, 159, 160};
  return in;
}

TEST(ExportLines, EveryFormOfTheTwoUnitDisk) {
  const std::string want =
      "other tools (an export's file name stands for its OUT; name yours so, or change the lines):\n"
      "  d.img as it is, 40 cylinders, 4 heads, 17 sectors:\n"
      "    mtools, logical unit 0: mdir -i d.img@@8704 ::\n"
      "    mtools, logical unit 1: mdir -i d.img@@530944 ::\n"
      "    chdman: chdman createhd -i d.img -o d.chd -chs 40,4,17\n"
      "    drive emulator: interleave 7 (on 159 of the 160 formatted tracks); bad sectors (C/H/S): 3/1/4 20/2/16\n"
      "  export --disk as d-pc.img, 41 cylinders, 4 heads, 17 sectors: rivuzaz-disk export d.img --disk d-pc.img\n"
      "    mtools, logical unit 0: mdir -i d-pc.img@@8704 ::\n"
      "    mtools, logical unit 1: mdir -i d-pc.img@@565760 ::\n"
      "    QEMU: -drive file=d-pc.img,format=raw,if=none,id=d0 -device ide-hd,drive=d0,cyls=41,heads=4,secs=17\n"
      "    Bochs: ata0-master: type=disk, path=\"d-pc.img\", mode=flat, cylinders=41, heads=4, spt=17\n"
      "    chdman: chdman createhd -i d-pc.img -o d-pc.chd -chs 41,4,17\n"
      "  export --unit 0 --pc as d-unit0-pc.img, 61 cylinders, 1 head, 17 sectors: "
      "rivuzaz-disk export d.img --unit 0 d-unit0-pc.img --pc\n"
      "    mtools: mdir -i d-unit0-pc.img@@8704 ::\n"
      "    QEMU: -drive file=d-unit0-pc.img,format=raw,if=none,id=d0 -device ide-hd,drive=d0,cyls=61,heads=1,secs=17\n"
      "    Bochs: ata0-master: type=disk, path=\"d-unit0-pc.img\", mode=flat, cylinders=61, heads=1, spt=17\n"
      "    DOSBox: imgmount 2 d-unit0-pc.img -size 512,17,1,61 -t hdd -fs none\n"
      "    chdman: chdman createhd -i d-unit0-pc.img -o d-unit0-pc.chd -chs 61,1,17\n"
      "  export --unit 1 --pc as d-unit1-pc.img, 10 cylinders, 10 heads, 17 sectors: "
      "rivuzaz-disk export d.img --unit 1 d-unit1-pc.img --pc\n"
      "    mtools: mdir -i d-unit1-pc.img@@8704 ::\n"
      "    QEMU: -drive file=d-unit1-pc.img,format=raw,if=none,id=d0 -device ide-hd,drive=d0,cyls=10,heads=10,secs=17\n"
      "    Bochs: ata0-master: type=disk, path=\"d-unit1-pc.img\", mode=flat, cylinders=10, heads=10, spt=17\n"
      "    DOSBox: imgmount 2 d-unit1-pc.img -size 512,17,10,10 -t hdd -fs none\n"
      "    chdman: chdman createhd -i d-unit1-pc.img -o d-unit1-pc.chd -chs 10,10,17\n";
  EXPECT_EQ(export_lines_text(export_lines(two_units("d.img"))), want);
}

TEST(ExportLines, OffsetsAreTheLayoutsBlocksTimes512) {
  const ExportLines x = export_lines(two_units("d.img"));
  ASSERT_EQ(x.image.mtools.size(), 2u);
  EXPECT_EQ(x.image.mtools[1].offset, 1037 * 512);
  ASSERT_TRUE(x.disk);
  ASSERT_EQ(x.disk->mtools.size(), 2u);
  EXPECT_EQ(x.disk->mtools[1].unit, 1);
  EXPECT_EQ(x.disk->mtools[1].offset, 1105 * 512);
  ASSERT_EQ(x.units.size(), 2u);
  EXPECT_EQ(x.units[1].mtools[0].offset, 17 * 512);
}

// A name with a blank and a comma: the shell gets it quoted, QEMU's
// option parser the comma doubled.
TEST(ExportLines, AwkwardNamesAreQuotedForTheShellAndForQemu) {
  const ExportLines x = export_lines(two_units("my disk,1.img"));
  EXPECT_EQ(x.image.mtools[0].line, "mdir -i 'my disk,1.img@@8704' ::");
  EXPECT_EQ(x.disk->command, "rivuzaz-disk export 'my disk,1.img' --disk 'my disk,1-pc.img'");
  EXPECT_EQ(x.disk->qemu.substr(0, 62), "-drive 'file=my disk,,1-pc.img,format=raw,if=none,id=d0' -devi");
  EXPECT_EQ(x.units[0].dosbox, "imgmount 2 'my disk,1-unit0-pc.img' -size 512,17,1,61 -t hdd -fs none");
}

// 1024 x 8, three units as the sample type "70MB 1024x8" has them: unit
// 0 from block 17 to the end of cylinder 340, unit 1 cylinders 341 to
// 681, unit 2 the rest. Each logical drive behind a record at the start
// of a cylinder: unit 1's volume from block 46393, unit 2's record on
// cylinder 683 and its volume from block 92905 to 139416, in cylinder
// 1025. Past 1024 cylinders the geometry goes untranslated.
TEST(ExportLines, PastTheBiosTheGeometryIsUntranslated) {
  ExportInput in;
  in.image = "big.img";
  in.geometry = {1024, 8};
  in.units = {{17, 46359}, {46376, 46376}, {92752, 46512}};
  const ExportLines x = export_lines(in);
  ASSERT_TRUE(x.disk);
  EXPECT_EQ(x.disk->cylinders, 1026);
  EXPECT_EQ(x.disk->mtools[2].offset, int64_t(92905) * 512);
  EXPECT_EQ(x.disk->qemu, "-drive file=big-pc.img,format=raw,if=none,id=d0 "
                          "-device ide-hd,drive=d0,cyls=1026,heads=8,secs=17,bios-chs-trans=none");
  EXPECT_EQ(x.disk->bochs,
            "ata0-master: type=disk, path=\"big-pc.img\", mode=flat, cylinders=1026, heads=8, spt=17, translation=none");
  EXPECT_EQ(x.disk->chdman, "chdman createhd -i big-pc.img -o big-pc.chd -chs 1026,8,17");
  // A unit alone never passes 1024 cylinders.
  for (const ExportForm& u : x.units) EXPECT_EQ(u.qemu.find("bios-chs-trans"), std::string::npos) << u.qemu;
}

TEST(ExportLines, WithoutARecordOnlyTheImageItself) {
  ExportInput in;
  in.image = "new.img";
  in.geometry = {306, 4};
  const ExportLines x = export_lines(in);
  EXPECT_FALSE(x.disk);
  EXPECT_TRUE(x.units.empty());
  EXPECT_EQ(export_lines_text(x),
            "other tools (an export's file name stands for its OUT; name yours so, or change the lines):\n"
            "  new.img as it is, 306 cylinders, 4 heads, 17 sectors:\n"
            "    chdman: chdman createhd -i new.img -o new.chd -chs 306,4,17\n"
            "    drive emulator: no track formatted; no bad sectors listed\n"
            "  exports: none, block 0 holds no valid table record\n");
}

} // namespace
} // namespace rz
