// Whole prepare runs in process, on the emulated machine with the clock
// fixed: every sample drive type, the refusals, the failures, and the
// image compared with the one the dialogue makes from the same steps.
#include "prepare/prepare.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "tests/support/child.h"
#include "tests/support/fat_tools.h"
#include "tests/support/session.h"

namespace rz::test {
namespace {

using nlohmann::json;

// Reads the file as bytes; one that cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Every file of a folder with its bytes: what "nothing touched" compares.
std::map<std::string, std::string> snapshot(const TempDir& dir) {
  // The map sorts by name, so the order in which the folder is listed does not affect a
  // comparison.
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    files[e.path().filename()] = slurp(e.path());
  return files;
}

struct Ran {
  int status;
  std::string out, err;
};

// A fresh folder, configuration file, clock and break for a test's runs. dir is declared first
// because cnf is copied into it, and so it is destroyed last.
struct Prep {
  TempDir dir;
  std::string cnf = copy_source_file("RIVUZAZ.CNF", dir / "RIVUZAZ.CNF");
  FakeClock clock;
  FakeBreak brk;

  // The image is only named here, not made: a test that wants an existing one, or a defect in it,
  // calls make_image before run.
  PrepareOptions options(const std::string& type, const std::string& image = "d.img") {
    PrepareOptions o;
    o.image = dir / image;
    o.type = type;
    o.config = cnf;
    return o;
  }
  // The image is named twice, as o.image for prepare's own checks and export and as disk0 for the
  // machine, and the two must agree. No progress sink is set, so no progress line is drawn.
  Ran run(const PrepareOptions& o) {
    MachineOptions mo;
    mo.disk0 = {o.image};
    PrepareSeams s;
    s.clock = &clock;
    s.brk = &brk;
    int status = prepare(o, mo, s);
    return {status, s.out, s.err};
  }
};

// The volumes the summary names, each judged by mdir and fsck.fat in the
// raw image (at their blocks) or in the exported disk (at its partitions).
void expect_volumes_sound(const std::string& dir, const std::string& img, const json& summary) {
  for (const json& v : summary["volumes"]) {
    SCOPED_TRACE("unit " + std::to_string(v["unit"].get<int>()));
    EXPECT_EQ(fat_volume_findings(dir, img, v["first_block"], v["blocks"], v["label"]), "");
  }
}

// The partition table is read back with sfdisk, and the data partitions are matched with the
// summary's volumes by position, so both have to be in the same order.
void expect_exported_sound(const std::string& dir, const std::string& out, const json& summary) {
  ChildResult r = run_shell("sfdisk -J " + out, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<json> fat;
  const json table = json::parse(r.out);
  for (const json& p : table["partitiontable"]["partitions"])
    if (p["type"] != "5" && p["type"] != "f") fat.push_back(p); // every one but the extended partitions
  const json& vols = summary["volumes"];
  // The loop indexes both lists with one counter, so unequal counts have to stop here.
  ASSERT_EQ(fat.size(), vols.size()) << r.out;
  for (size_t i = 0; i < fat.size(); ++i)
    EXPECT_EQ(fat_volume_findings(dir, out, fat[i]["start"], fat[i]["size"], vols[i]["label"]), "") << r.out;
}

// Each of the seven types runs twice, once judged in the raw image and once in the export, always
// in a new folder where the image does not exist yet.
TEST(PrepareTypes, EverySampleTypeEndsReadyForTheFatTools) {
  struct Row {
    const char* type;
    CheckKind check; // the small types fully, the large ones unchecked
    int units;
  };
  const Row rows[] = {
      {"10MB CART 615x2", CheckKind::read, 1}, {"10MB 306x4", CheckKind::write, 1},
      {"10MB 306x4 2LU", CheckKind::read, 2},  {"30MB 733x5", CheckKind::none, 2},
      {"40MB 820x6", CheckKind::none, 2},      {"70MB 1024x8", CheckKind::none, 3},
      {"20MB 615x4", CheckKind::none, 1},
  };
  for (const Row& row : rows)
    for (bool exported : {false, true}) {
      SCOPED_TRACE(std::string(row.type) + (exported ? " exported" : ""));
      Prep p;
      PrepareOptions o = p.options(row.type);
      o.check = row.check;
      o.init = true;
      o.json = true;
      // One label is given whatever the number of units; the later units fall back to NO_NAME.
      o.labels = {"FIRST"};
      if (exported) o.export_out = p.dir / "pc.img";
      Ran r = p.run(o);
      ASSERT_EQ(r.status, kPrepared) << r.err;
      EXPECT_EQ(r.err, "");
      json s = json::parse(r.out);
      EXPECT_EQ(s["type"], row.type);
      EXPECT_EQ(s["units"], row.units);
      EXPECT_EQ(s["made"], true);
      EXPECT_EQ(s["sectors_listed"], 0);
      ASSERT_EQ(s["volumes"].size(), size_t(row.units));
      EXPECT_EQ(s["volumes"][0]["label"], "FIRST");
      if (row.units > 1) {
        EXPECT_EQ(s["volumes"][1]["label"], "NO_NAME");
      }
      EXPECT_EQ(s["sectors_checked"] == 0, row.check == CheckKind::none);
      if (exported)
        expect_exported_sound(p.dir.path(), o.export_out, s);
      else
        expect_volumes_sound(p.dir.path(), o.image, s);
    }
}

// A found defect and a sector named by hand end in one list, and a sector that is both is listed
// once.
TEST(PrepareTypes, TheCheckListsWhatItFindsAndBadWordsAddTheirSectors) {
  Prep p;
  PrepareOptions o = p.options("5");
  make_image(o.image, 306, 4);
  add_defect(o.image, 200, 2, 5, DefectKind::uncorrectable);
  o.bad = {"100:1:3", "200:2:5"}; // the second is found by the check too
  o.init = true;
  o.json = true;
  o.export_out = p.dir / "pc.vhd";
  o.vhd = true;
  Ran r = p.run(o);
  ASSERT_EQ(r.status, kPrepared) << r.err;
  json s = json::parse(r.out);
  EXPECT_EQ(s["made"], false);
  // 306 cylinders of 4 heads are 1224 tracks; the units of this type hold 1222 of them, and 1222 *
  // 17 sectors is 20774.
  EXPECT_EQ(s["sectors_checked"], 20774);
  EXPECT_EQ(s["listed"], json::parse(R"([{"cylinder":100,"head":1,"sector":3},{"cylinder":200,"head":2,"sector":5}])"));
  ChildResult show = run_shell("rivuzaz-disk show d.img", p.dir.path(), {{"PATH", std::string(kBinaryDir) + ":" + std::getenv("PATH")}});
  EXPECT_NE(show.out.find("cylinder 100 head 1: interleave 7, bad-block IDs: 3"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("  2 entries"), std::string::npos) << show.out;
  std::string vhd = slurp(o.export_out);
  // Checked first, since the subtraction below would wrap round on a shorter file.
  ASSERT_GT(vhd.size(), 512u);
  // A VHD ends in a 512-byte footer that opens with this cookie.
  EXPECT_EQ(vhd.substr(vhd.size() - 512, 8), "conectix");
  expect_exported_sound(p.dir.path(), o.export_out, s);
}

// Each row spoils a set of options that is otherwise good, then the run has to end with one line
// on standard error and the folder as it was.
TEST(PrepareRefusals, EachIsOneLineAndTouchesNothing) {
  struct Row {
    const char* what;
    void (*change)(Prep&, PrepareOptions&);
    const char* says;
  };
  // The base type has 306 cylinders, 4 heads and 17 sectors, numbered from 0, so 306, 4 and 17 are
  // the first values out of range.
  const Row rows[] = {
      {"unknown type", [](Prep&, PrepareOptions& o) { o.type = "50MB"; }, "--type 50MB: no such drive type"},
      {"menu number beyond the list", [](Prep&, PrepareOptions& o) { o.type = "8"; }, "--type 8: no such drive type"},
      {"image of another geometry", [](Prep&, PrepareOptions& o) { make_image(o.image, 40, 4); },
       "d.img: 40 cylinders, 4 heads; 10MB 306x4 2LU needs 306 x 4"},
      {"not an image", [](Prep& p, PrepareOptions& o) { write_file(o.image, "hello"); (void)p; }, "d.img"},
      {"--bad not C:H:S", [](Prep&, PrepareOptions& o) { o.bad = {"1:2"}; }, "--bad 1:2: not CYLINDER:HEAD:SECTOR"},
      {"--bad beyond the cylinders", [](Prep&, PrepareOptions& o) { o.bad = {"306:0:0"}; },
       "--bad 306:0:0: cylinder 306 is beyond 305"},
      {"--bad beyond the heads", [](Prep&, PrepareOptions& o) { o.bad = {"5:4:0"}; }, "head 4 is beyond 3"},
      {"--bad beyond the sectors", [](Prep&, PrepareOptions& o) { o.bad = {"5:0:17"}; }, "sector 17 is beyond 16"},
      {"--bad in the alternate area", [](Prep&, PrepareOptions& o) { o.bad = {"0:1:4"}; }, "in the alternate area"},
      {"more labels than units", [](Prep&, PrepareOptions& o) { o.init = true, o.labels = {"A", "B", "C"}; },
       "3 labels for 2 logical units"},
      {"a label too long", [](Prep&, PrepareOptions& o) { o.init = true, o.labels = {"TWELVE CHARS"}; },
       "at most 11 characters"},
      {"a label with a line end", [](Prep&, PrepareOptions& o) { o.init = true, o.labels = {"A\nEXIT"}; },
       "only printable ASCII"},
      {"no configuration file", [](Prep& p, PrepareOptions& o) { o.config = p.dir / "NONE.CNF"; }, "no such file"},
      {"a broken configuration file",
       [](Prep& p, PrepareOptions& o) { o.config = write_file(p.dir / "BAD.CNF", "X:1:2\n"); }, "Error in"},
      {"an export over a file", [](Prep& p, PrepareOptions& o) { o.init = true, o.export_out = write_file(p.dir / "pc.img", "keep"); },
       "already there"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Prep p;
    PrepareOptions o = p.options("10MB 306x4 2LU");
    row.change(p, o);
    // Taken after the row's change, so that files the row itself writes are not held against the
    // run.
    auto before = snapshot(p.dir);
    Ran r = p.run(o);
    EXPECT_EQ(r.status, kRefused);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("rivuzaz: prepare: ", 0), 0u) << r.err;
    // This also catches a refusal that would print the label A, line end, EXIT as it stands.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
    EXPECT_EQ(snapshot(p.dir), before);
  }
}

// The spoiled images have the right geometry, so they are accepted and the fault shows only once
// the session is running. The whole error text is compared, which also proves that no line about
// the save follows.
TEST(PrepareFailures, TheStepAndTheSessionsMessageAreNamed) {
  struct Row {
    const char* what;
    void (*spoil)(const std::string& image);
    const char* says;
  };
  // Where a step gives several messages they are joined with "; " in one line.
  const Row rows[] = {
      {"drive not ready", [](const std::string& i) { set_fault(i, DriveFault::not_ready); },
       "rivuzaz: prepare: set-up failed: Drive not ready error; Drive restore failed\n"},
      {"the alternate area unreadable",
       [](const std::string& i) { add_defect(i, 0, 1, 4, DefectKind::uncorrectable); },
       "rivuzaz: prepare: CLEARAST failed: AST invalid, can't append to AST; Uncorrectable data error; Can't format "
       "Alternate sector area\n"},
      {"a track that does not format",
       [](const std::string& i) { add_defect(i, 50, 2, kAllSectors, DefectKind::write_fault); },
       "rivuzaz: prepare: FORMAT ALL failed: Write fault error; Format error - aborting\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Prep p;
    PrepareOptions o = p.options("5");
    o.init = true;
    make_image(o.image, 306, 4);
    row.spoil(o.image);
    Ran r = p.run(o);
    EXPECT_EQ(r.status, kStepFailed);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, row.says);
  }
}

// The dialogue typed by hand and prepare with the same steps, each on a
// disk with the same defect and the clock fixed: the same bytes.
TEST(PrepareSameAsDialogue, TheImageIsByteForByteTheTranscripts) {
  // o.check is left at its default, which has to match the RDCHK ALL typed below.
  Prep p;
  PrepareOptions o = p.options("10MB 306x4 2LU");
  make_image(o.image, 306, 4);
  add_defect(o.image, 200, 2, 5, DefectKind::uncorrectable);
  o.skew = 3;
  o.bad = {"100:1:3"};
  o.init = true;
  o.labels = {"first vol"};
  Ran r = p.run(o);
  ASSERT_EQ(r.status, kPrepared) << r.err;

  // Each option has its typed twin: 5 for the type, SKEW 3 for skew, BADSECTOR 100 1 3 for bad,
  // and after INIT ALL one label and an empty line for the second unit.
  Session s("\n\n" + p.cnf + "\n5\n\n\n" +
            "SKEW 3\nCLEARAST\nFORMAT ALL\nYES\nRDCHK ALL\nBADSECTOR 100 1 3\nINIT ALL\nYES\nfirst vol\n\nEXIT\n");
  std::string img = s.image("d.img", 306, 4);
  add_defect(img, 200, 2, 5, DefectKind::uncorrectable);
  ASSERT_EQ(s.run(), 0) << s.err();
  s.close();
  for (const char* ext : {"", ".trk", ".json"}) {
    SCOPED_TRACE(std::string("d.img") + ext);
    std::string a = slurp(o.image + ext), b = slurp(img + ext);
    EXPECT_EQ(a.size(), b.size());
    // Compared as a truth value so that a mismatch does not print two whole images.
    EXPECT_TRUE(a == b);
  }
}

// The program itself: the summary on standard output, and a prepare that
// names its own image takes no --disk0.
TEST(PrepareCommandLine, TheProgramPreparesAndRefusesADriveOption) {
  TempDir dir;
  copy_source_file("RIVUZAZ.CNF", dir / "RIVUZAZ.CNF");
  ChildSpec c;
  c.program = std::string(kBinaryDir) + "/rivuzaz";
  c.cwd = dir.path();
  // The paths are relative to the child's working folder, where the sample configuration file
  // lies; no --config is given.
  c.args = {"prepare", "d.img", "--type", "10MB 306x4", "--check", "none", "--init", "--label", "ONE", "--json"};
  ChildResult r = run_child(c);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(json::parse(r.out)["volumes"][0]["label"], "ONE");

  // The option is refused before the image is made, so e.img must not appear.
  c.args = {"--disk0", "x.img", "prepare", "e.img", "--type", "5"};
  r = run_child(c);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("rivuzaz: prepare names its image itself; no --disk0 or --disk1\n", 0), 0u) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "e.img"));
}

} // namespace
} // namespace rz::test
