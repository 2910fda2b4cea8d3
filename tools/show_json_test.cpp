// show --json: the document parsed and held against the image it
// describes, the volumes against what mtools reads in them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "tests/support/chip_rig.h"
#include "tests/support/child.h"
#include "tests/support/prepared_disk.h"
#include "tests/support/session.h"
#include "tests/support/surveyed_disk.h"
#include "tests/support/tool_run.h"

namespace rz::test {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

json show_json(const TempDir& dir, const std::string& name) {
  ToolRun r = run_tool(dir, {"show", "@" + name, "--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  return json::parse(r.out);
}

json where(int c, int h) { return {{"cylinder", c}, {"head", h}}; }

TEST(ShowJson, DescribesTheSurveyedDiskFieldByField) {
  TempDir dir;
  SurveyedDisk d = surveyed_disk(dir / "d.img");
  set_fault(d.path, DriveFault::write_fault);
  const json j = show_json(dir, "d.img");
  EXPECT_EQ(j["schema"], 3);
  EXPECT_EQ(j["image"], d.path);
  EXPECT_EQ(j["cylinders"], kPreparedCyls);
  EXPECT_EQ(j["heads"], kPreparedHeads);
  EXPECT_EQ(j["sectors"], 17);
  EXPECT_EQ(j["sector_size"], 512);
  EXPECT_EQ(j["blocks"], kPreparedCyls * kPreparedHeads * 17);
  EXPECT_EQ(j["removable"], false);
  EXPECT_EQ(j["fault"], "write-fault");

  EXPECT_EQ(j["defects"], json::parse(R"([
      {"cylinder":10,"head":1,"sector":1,"kind":"uncorrectable","count":0},
      {"cylinder":10,"head":2,"sector":2,"kind":"correctable","count":0},
      {"cylinder":10,"head":3,"sector":3,"kind":"no-id","count":0},
      {"cylinder":11,"head":0,"sector":4,"kind":"no-dam","count":0},
      {"cylinder":11,"head":1,"sector":5,"kind":"abort","count":0},
      {"cylinder":11,"head":2,"sector":6,"kind":"write-fault","count":0}])"));

  // Runs of interleave 7 broken at each flagged track, which is a run of
  // its own naming its flagged IDs.
  const json runs = j["formats"];
  ASSERT_EQ(runs.size(), 7u) << runs.dump();
  const json flagged[] = {{{"from", where(5, 3)}, {"to", where(5, 3)}, {"formatted", true}, {"interleave", 7},
                           {"bad_block_ids", {7}}},
                          {{"from", where(20, 2)}, {"to", where(20, 2)}, {"formatted", true}, {"interleave", 7},
                           {"bad_block_ids", {3}}},
                          {{"from", where(30, 2)}, {"to", where(30, 2)}, {"formatted", true}, {"interleave", 7},
                           {"bad_block_ids", {4}}}};
  EXPECT_EQ(runs[1], flagged[0]);
  EXPECT_EQ(runs[3], flagged[1]);
  EXPECT_EQ(runs[5], flagged[2]);
  EXPECT_EQ(runs[0]["from"], where(0, 0));
  EXPECT_EQ(runs[0]["to"], where(5, 2));
  EXPECT_EQ(runs[6]["to"], where(kPreparedCyls - 1, kPreparedHeads - 1));

  const json b0 = j["block0"];
  EXPECT_EQ(b0["valid"], true);
  EXPECT_EQ(b0["refused"], nullptr);
  EXPECT_EQ(b0["highest_cylinder"], kPreparedCyls - 1);
  EXPECT_EQ(b0["highest_head"], kPreparedHeads - 1);
  EXPECT_EQ(b0["highest_sector"], 16);
  EXPECT_EQ(b0["highest_unit"], 1);
  EXPECT_EQ(b0["count"], 2);
  ASSERT_EQ(b0["entries"].size(), 2u);
  for (size_t i = 0; i < 2; ++i)
    EXPECT_EQ(b0["entries"][i], json({{"cylinder", d.listed[i].cyl},
                                      {"head", d.listed[i].head},
                                      {"sector", d.listed[i].sec},
                                      {"alternate_block", i + 1}}));
  ASSERT_EQ(b0["units"].size(), 2u);
  EXPECT_EQ(b0["units"][0]["cylinder"], 0);
  EXPECT_EQ(b0["units"][0]["head"], 1);
  EXPECT_EQ(b0["units"][0]["tracks"], kUnit0Blocks / 17);
  EXPECT_EQ(b0["units"][1]["cylinder"], 15);
  EXPECT_EQ(b0["units"][1]["head"], 1);
  EXPECT_EQ(b0["units"][1]["tracks"], kUnit1Blocks / 17);
}

// Each unit's volume as mtools reads its boot record (minfo) and its label
// (mlabel) at the unit's offset.
TEST(ShowJson, VolumesAgreeWithMtools) {
  TempDir dir;
  prepared_disk(dir / "d.img");
  const json units = show_json(dir, "d.img")["block0"]["units"];
  const int64_t first[] = {kUnit0First, kUnit1First};
  const char* labels[] = {"DATA", "SECOND"};
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    const json v = units[n]["volume"];
    const std::string at = "d.img@@" + std::to_string(first[n] * 512);
    ChildResult r = run_shell("minfo -i " + at + " ::", dir.path(), {}, 60);
    ASSERT_EQ(r.status, 0) << r.err;
    auto field = [&](const char* name) {
      std::smatch m;
      const std::regex re(std::string(name) + ": (0x)?([0-9a-f]+)");
      EXPECT_TRUE(std::regex_search(r.out, m, re)) << name << " in " << r.out;
      return int(std::stol(m[2], nullptr, m[1].matched ? 16 : 10));
    };
    EXPECT_EQ(v["bytes_per_sector"], field("sector size"));
    EXPECT_EQ(v["sectors_per_cluster"], field("cluster size"));
    EXPECT_EQ(v["reserved_sectors"], field("reserved \\(boot\\) sectors"));
    EXPECT_EQ(v["fats"], field("fats"));
    EXPECT_EQ(v["root_entries"], field("max available root directory slots"));
    EXPECT_EQ(v["total_sectors"], field("small size"));
    EXPECT_EQ(v["media"], field("media descriptor byte"));
    EXPECT_EQ(v["sectors_per_fat"], field("sectors per fat"));
    EXPECT_EQ(v["sectors_per_track"], field("sectors per track"));
    EXPECT_EQ(v["heads"], field("heads"));
    EXPECT_EQ(v["hidden_sectors"], field("hidden sectors"));
    r = run_shell("mlabel -s -i " + at + " ::", dir.path(), {}, 60);
    EXPECT_THAT(r.out, HasSubstr(std::string("Volume label is ") + labels[n]));
    EXPECT_EQ(v["label"], labels[n]);
  }
}

// The defects that take a number keep it in their kind, and every defect
// says how far its count has gone; one a line, as written.
TEST(ShowJson, DefectsWithTheirNumbersAndCounts) {
  TempDir dir;
  make_image(dir / "d.img", 3, 2);
  write_file(dir / "d.img.json", R"({"rivuzaz-disk": 1, "cylinders": 3, "heads": 2, "sectors": 17,
    "sector_size": 512, "removable": false, "fault": "none", "defects": [
    {"cylinder":0,"head":1,"sector":2,"kind":"intermittent:5","count":3},
    {"cylinder":1,"head":0,"sector":"all","kind":"partial:7"},
    {"cylinder":1,"head":1,"sector":16,"kind":"uncorrectable+intermittent:3","count":2},
    {"cylinder":2,"head":0,"sector":4,"kind":"partial:300","count":1},
    {"cylinder":2,"head":1,"sector":0,"kind":"no-id"}]})");
  ToolRun r = run_tool(dir, {"show", "@d.img", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr(R"(  "defects": [
    {"cylinder":0,"head":1,"sector":2,"kind":"intermittent:5","count":3},
    {"cylinder":1,"head":0,"sector":"all","kind":"partial:7","count":0},
    {"cylinder":1,"head":1,"sector":16,"kind":"uncorrectable+intermittent:3","count":2},
    {"cylinder":2,"head":0,"sector":4,"kind":"partial:300","count":1},
    {"cylinder":2,"head":1,"sector":0,"kind":"no-id","count":0}
  ],
)"));
}

TEST(ShowJson, NoRecordARefusedRecordAndAVolumeWithoutBootRecord) {
  TempDir dir;
  make_image(dir / "new.img", 3, 2);
  json j = show_json(dir, "new.img");
  EXPECT_EQ(j["block0"], nullptr);
  EXPECT_EQ(j["defects"], json::array());
  EXPECT_EQ(j["formats"], json::parse(R"([{"from":{"cylinder":0,"head":0},"to":{"cylinder":2,"head":1},
      "formatted":false,"interleave":null,"bad_block_ids":[]}])"));

  // The record of another disk: decoded, refused, and no volume read.
  prepared_disk(dir / "d.img");
  std::vector<uint8_t> b0 = read_block(dir / "d.img", 0);
  make_image(dir / "other.img", 41, 4);
  {
    ChipRig rig({dir / "other.img"});
    rig.format(0, 0, interleaved(1));
    rig.write(0, 0, 0, b0);
  }
  j = show_json(dir, "other.img");
  EXPECT_EQ(j["block0"]["valid"], false);
  EXPECT_EQ(j["block0"]["refused"], "block 0's record does not describe this disk's geometry");
  EXPECT_EQ(j["block0"]["highest_cylinder"], kPreparedCyls - 1);
  EXPECT_EQ(j["block0"]["units"][0]["volume"], nullptr);

  // A unit whose first block was never given a boot record.
  {
    ChipRig rig({dir / "d.img"});
    rig.format(15, 1, interleaved(7));
  }
  j = show_json(dir, "d.img");
  EXPECT_EQ(j["block0"]["valid"], true);
  EXPECT_EQ(j["block0"]["units"][1]["volume"], nullptr);
  EXPECT_EQ(j["block0"]["units"][0]["volume"]["label"], "DATA");
}

} // namespace
} // namespace rz::test
