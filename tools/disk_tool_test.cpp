// The image tool: its commands, their refusals, and what show reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/chip_rig.h"
#include "tests/support/session.h"
#include "tests/support/tool_run.h"
#include "tools/ast_record.h"
#include "tools/disk_tool.h"

namespace rz::test {
namespace {

ToolRun tool(const TempDir& dir, std::vector<std::string> words) { return run_tool(dir, std::move(words)); }

TEST(DiskTool, CommandsAndTheirRefusals) {
  struct Row {
    std::vector<std::string> words; // "@NAME" is a file in the test's folder
    int status;
    const char* out; // expected substrings
    const char* err;
  };
  // ToolRun in order on one folder: each row sees what the rows before made.
  const Row rows[] = {
      {{"create", "@a.img", "--cylinders", "20", "--heads", "4"}, 0, "a.img: 20 cylinders, 4 heads, unformatted", ""},
      {{"create", "@a.img", "--cylinders", "20", "--heads", "4"}, 1, "", "a.img: already exists"},
      {{"create", "@b.img", "--cylinders", "20", "--heads", "1"}, 2, "", "heads must be 2 to 16\nusage:"},
      {{"create", "@b.img", "--cylinders", "0", "--heads", "2"}, 2, "", "cylinders must be 1 to 1024"},
      {{"create", "@b.img", "--cylinders", "x", "--heads", "2"}, 2, "", "usage:"},
      {{"create", "@b.img", "--heads", "2"}, 2, "", "--cylinders is required"},
      {{"create", "@nowhere/b.img", "--cylinders", "2", "--heads", "2"}, 1, "", "b.img.trk: cannot create: No such file or directory"},
      {{"defect", "@a.img", "3", "1", "5", "no-id"}, 0, "a.img: cylinder 3 head 1 sector 5: no-id", ""},
      {{"defect", "@a.img", "19", "3", "all", "abort"}, 0, "cylinder 19 head 3 all sectors: abort", ""},
      {{"defect", "@a.img", "20", "0", "0", "abort"}, 2, "", "CYL must be 0 to 19 on this disk"},
      {{"defect", "@a.img", "0", "4", "0", "abort"}, 2, "", "HEAD must be 0 to 3 on this disk"},
      {{"defect", "@a.img", "0", "0", "17", "abort"}, 2, "", "SECTOR must be 0 to 16 or all"},
      {{"defect", "@a.img", "0", "0", "-1", "abort"}, 2, "", "SECTOR must be a number"},
      {{"defect", "@a.img", "0", "0", "1", "rust"}, 2, "", "unknown defect kind \"rust\""},
      {{"defect", "@a.img", "0", "0", "1"}, 2, "", "usage:"},
      {{"defect", "@none.img", "0", "0", "1", "abort"}, 1, "", "none.img: no such disk image"},
      {{"fault", "@a.img", "not-ready"}, 0, "a.img: fault not-ready", ""},
      {{"fault", "@a.img", "smoke"}, 2, "", "unknown fault \"smoke\""},
      {{"show", "@a.img"}, 0,
       "fault: not-ready\ndefects:\n  cylinder 3 head 1 sector 5: no-id\n  cylinder 19 head 3 all sectors: abort\n", ""},
      {{"defect", "@a.img", "3", "1", "5", "none"}, 0, "sector 5: none", ""},
      {{"show", "@a.img"}, 0, "defects:\n  cylinder 19 head 3 all sectors: abort\nformats:", ""},
      {{"show", "@none.img"}, 1, "", "none.img: no such disk image"},
      {{"show"}, 2, "", "IMAGE is required"},
      {{"frob"}, 2, "", "usage:"},
      {{}, 2, "", "no command given"},
      {{"--help"}, 0, "usage: rivuzaz-disk create IMAGE", ""},
      {{"show", "--help"}, 0, "usage: rivuzaz-disk create IMAGE", ""},
      {{"--version"}, 0, "rivuzaz-disk " RIVUZAZ_VERSION "\n", ""},
      {{"-h"}, 0, "usage: rivuzaz-disk create IMAGE", ""},
      {{"show", "-h"}, 0, "usage: rivuzaz-disk create IMAGE", ""},
      {{"-V"}, 0, "rivuzaz-disk " RIVUZAZ_VERSION "\n", ""},
      {{"--help"}, 0, "rivuzaz-disk -h|--help | -V|--version\n", ""},
  };
  TempDir dir;
  for (const Row& r : rows) {
    std::string shown;
    for (auto& w : r.words) shown += w + " ";
    SCOPED_TRACE(shown);
    ToolRun got = tool(dir, r.words);
    EXPECT_EQ(got.status, r.status);
    EXPECT_NE(got.out.find(r.out), std::string::npos) << got.out;
    EXPECT_NE(got.err.find(r.err), std::string::npos) << got.err;
    if (r.status == 1) {
      EXPECT_EQ(std::count(got.err.begin(), got.err.end(), '\n'), 1) << got.err;
    }
    if (r.status == 0) {
      EXPECT_EQ(got.err, "");
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "b.img"));
}

TEST(DiskTool, RefusesAnImageInUse) {
  TempDir dir;
  make_image(dir / "a.img", 2, 2);
  ChipRig rig({dir / "a.img"});
  for (const char* cmd : {"show", "fault"}) {
    ToolRun r = tool(dir, {cmd, "@a.img", "none"});
    if (std::string(cmd) == "show") r = tool(dir, {"show", "@a.img"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("a.img: in use by another process"), std::string::npos) << r.err;
  }
}

// The record as the program writes it for a drive of 306 x 4 with two
// logical units and three bad sectors.
std::vector<uint8_t> ast_sector() {
  std::vector<uint8_t> s(512);
  const uint8_t head[] = {0x3B, 0x6D, 0x31, 0x01, 0x03, 0x10, 0x01, 0x20, 0x05, 0x3F, 0x01};
  std::copy(std::begin(head), std::end(head), s.begin());
  const uint8_t units[] = {1, 0, 0, 0x30, 0x02, 0x8D, 0, 2, 0xC8, 0};
  std::copy(std::begin(units), std::end(units), s.begin() + 11);
  s[51] = 3;
  const uint8_t entries[] = {3, 0, 1, 1, 10, 0, 1, 9, 10, 0, 2, 5};
  std::copy(std::begin(entries), std::end(entries), s.begin() + 52);
  return s;
}

TEST(AstRecord, DecodesTheFieldsAtTheirOffsets) {
  AstRecord rec;
  std::vector<uint8_t> s = ast_sector();
  ASSERT_TRUE(decode_ast_record(s.data(), &rec));
  EXPECT_EQ(rec.maxcyl, 305);
  EXPECT_EQ(rec.maxhead, 3);
  EXPECT_EQ(rec.maxsec, 16);
  EXPECT_EQ(rec.maxlun, 1);
  EXPECT_EQ(rec.wpc4, 32);
  EXPECT_EQ(rec.steprate, 5);
  EXPECT_EQ(rec.lzcyl, 319);
  EXPECT_EQ(rec.units[0].scyl, 1);
  EXPECT_EQ(rec.units[0].ntrks, 560);
  EXPECT_EQ(rec.units[1].scyl, 141);
  EXPECT_EQ(rec.units[1].shead, 2);
  EXPECT_EQ(rec.units[1].ntrks, 200);
  const std::vector<AstEntry> want{{3, 1, 1}, {10, 1, 9}, {10, 2, 5}};
  EXPECT_EQ(rec.entries, want);

  s[0] = 0x3C;
  EXPECT_FALSE(decode_ast_record(s.data(), &rec));
  s = ast_sector();
  s[51] = 200; // more than a sector holds: only what is there is listed
  ASSERT_TRUE(decode_ast_record(s.data(), &rec));
  EXPECT_EQ(rec.entries.size(), size_t(kAstRecMaxEntries));
  EXPECT_NE(describe_ast_record(rec).find("200 entries (more than the 115 a sector holds)"), std::string::npos);
}

TEST(DiskTool, ShowListsFormatsBadBlockIdsAndTheRecord) {
  TempDir dir;
  std::string path = dir / "d.img";
  make_image(path, 3, 2);
  {
    ChipRig rig({path});
    for (int c = 0; c < 3; ++c)
      for (int h = 0; h < 2; ++h) rig.format(c, h, interleaved(7));
    auto ids = interleaved(7);
    for (auto& id : ids)
      if (id.sec == 9 || id.sec == 1) id.flag = kIdBad;
    rig.format(1, 1, ids);
    auto odd = interleaved(1);
    std::swap(odd[3], odd[4]);
    rig.format(2, 1, odd);
    rig.write(0, 0, 0, ast_sector());
  }
  ToolRun r = tool(dir, {"show", "@d.img"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("d.img: 3 cylinders, 2 heads, 17 sectors of 512 bytes (102 blocks)\n"
                       "removable: no\nfault: none\ndefects: none\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("formats:\n"
                       "  cylinder 0 head 0 to cylinder 1 head 0: interleave 7\n"
                       "  cylinder 1 head 1: interleave 7, bad-block IDs: 1 9\n"
                       "  cylinder 2 head 0: interleave 7\n"
                       "  cylinder 2 head 1: IDs in no single step\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("block 0: bad-sector table record\n"
                       "  highest cylinder 305, head 3, sector 16; write precompensation cylinder 128, step rate 5, "
                       "landing zone cylinder 319\n"
                       "  logical unit 0: from cylinder 1 head 0, 560 tracks\n"
                       "  logical unit 1: from cylinder 141 head 2, 200 tracks\n"
                       "  3 entries\n"
                       "    1: cylinder 3 head 1 sector 1, alternate block 1\n"),
            std::string::npos)
      << r.out;
  make_image(dir / "e.img", 2, 2);
  r = tool(dir, {"show", "@e.img"});
  EXPECT_NE(r.out.find("formats:\n  cylinder 0 head 0 to cylinder 1 head 1: unformatted\n"
                       "block 0: no bad-sector table record\n"),
            std::string::npos)
      << r.out;
}

} // namespace
} // namespace rz::test
