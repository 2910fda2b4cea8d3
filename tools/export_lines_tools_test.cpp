// The lines show prints for other tools, pasted into those tools: mdir
// lists each volume at the printed offsets, the printed export commands
// make the files the lines name, QEMU starts with the printed drive and
// SeaBIOS reports the printed geometry, chdman keeps it in a CHD.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "tests/support/child.h"
#include "tests/support/prepared_disk.h"
#include "tests/support/session.h"
#include "tests/support/tool_run.h"
#include "tools/export_lines.h"

namespace rz::test {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

class ExportLinesToolsTest : public ::testing::Test {
 protected:
  ChildResult sh(const std::string& cmd) {
    ChildResult r = run_shell(cmd, dir.path(), {}, 60);
    EXPECT_TRUE(r.exited && !r.timed_out) << cmd << ": " << r.describe();
    return r;
  }
  bool have(const char* tool) { return sh(std::string("command -v ") + tool).status == 0; }
  // The printed export command, run with the tool just built.
  void run_export(const std::string& command) {
    ChildResult r = sh(std::string(RIVUZAZ_BINARY_DIR) + "/" + command);
    ASSERT_EQ(r.status, 0) << command << ": " << r.err;
  }
  // mdir with the printed line: the volume's label.
  void expect_label(const json& mtools, const char* label) {
    ChildResult r = sh(mtools["line"].get<std::string>());
    EXPECT_EQ(r.status, 0) << mtools << r.err;
    EXPECT_THAT(r.out, HasSubstr(std::string("Volume in drive : is ") + label)) << mtools;
  }
  // QEMU with the printed drive, ended by itself as the boot code gives
  // the boot back; SeaBIOS's log line for the disk.
  std::string seabios_drive(const std::string& qemu) {
    std::filesystem::remove(dir / "seabios.log");
    ChildResult r = sh("timeout 50 qemu-system-x86_64 -display none -nic none -no-reboot -boot reboot-timeout=0 " +
                       qemu + " -chardev file,id=log,path=seabios.log -device isa-debugcon,iobase=0x402,chardev=log");
    EXPECT_EQ(r.status, 0) << qemu << r.err;
    std::ifstream in(dir / "seabios.log");
    for (std::string line; std::getline(in, line);)
      if (line.rfind("drive ", 0) == 0) return line.substr(line.find(": ") + 2);
    return "";
  }
  TempDir dir;
};

constexpr const char* kLabels[] = {"DATA", "SECOND"};

TEST_F(ExportLinesToolsTest, MdirReadsEveryVolumeWhereTheLinesSay) {
  if (!have("mdir")) GTEST_SKIP() << "mtools is not installed";
  prepared_disk(dir / "d.img", {{30, 2, 5}});
  ToolRun show = run_tool(dir, {"show", "@d.img", "--json"});
  ASSERT_EQ(show.status, 0) << show.err;
  const json t = json::parse(show.out)["tools"];
  EXPECT_EQ(t["image"]["drive_emulator"]["bad_sectors"], json::parse(R"([{"cylinder":30,"head":2,"sector":5}])"));
  for (int u = 0; u < 2; ++u) expect_label(t["image"]["mtools"][u], kLabels[u]);
  run_export(t["disk"]["export"]);
  for (int u = 0; u < 2; ++u) expect_label(t["disk"]["mtools"][u], kLabels[u]);
  for (int u = 0; u < 2; ++u) {
    run_export(t["units"][u]["export"]);
    expect_label(t["units"][u]["mtools"][0], kLabels[u]);
  }
}

// show offers only the exports that export carries out: with unit 0 left
// unformatted, the whole disk and unit 0 are refused, and show says so.
TEST_F(ExportLinesToolsTest, ShowOffersOnlyTheExportsThatWouldRun) {
  const std::string img = dir / "d.img";
  make_image(img, kPreparedCyls, kPreparedHeads);
  {
    Session s("\n\ncmd_disks.cnf\n2\n\n\nCLEARAST\nFORMAT 1\nYES\nEXIT\n");
    s.opt.disk0 = {img};
    copy_source_file("commands/testdata/cmd_disks.cnf", s.dir / "cmd_disks.cnf");
    ASSERT_EQ(s.run(), 0) << s.err();
  } // the session's lock on the image goes with it
  const ToolRun show = run_tool(dir, {"show", "@d.img"});
  ASSERT_EQ(show.status, 0) << show.err;
  const struct {
    std::vector<std::string> words;
    const char* shown;
    int status;
  } rows[] = {
      {{"export", "@d.img", "--disk", "@pc.img"}, "  export --disk: none, a track it reads is not formatted\n", 1},
      {{"export", "@d.img", "--unit", "0", "@u0.img", "--pc"}, "  export --unit 0: none, a track it reads is not formatted\n", 1},
      {{"export", "@d.img", "--unit", "1", "@d-unit1-pc.img", "--pc"}, "  export --unit 1 --pc as ", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.shown);
    EXPECT_THAT(show.out, testing::HasSubstr(row.shown));
    EXPECT_EQ(run_tool(dir, row.words).status, row.status);
  }
  const json t = json::parse(run_tool(dir, {"show", "@d.img", "--json"}).out)["tools"];
  EXPECT_TRUE(t["disk"].is_null());
  ASSERT_EQ(t["units"].size(), 1u);
  EXPECT_EQ(t["units"][0]["unit"], 1);
}

TEST_F(ExportLinesToolsTest, QemuTakesThePrintedDriveWithItsGeometry) {
  if (!have("qemu-system-x86_64")) GTEST_SKIP() << "QEMU is not installed";
  prepared_disk(dir / "d.img");
  const json t = json::parse(run_tool(dir, {"show", "@d.img", "--json"}).out)["tools"];
  run_export(t["disk"]["export"]);
  EXPECT_EQ(seabios_drive(t["disk"]["qemu"]), "PCHS=41/4/17 translation=none LCHS=41/4/17 s=2788");
  run_export(t["units"][1]["export"]);
  EXPECT_EQ(seabios_drive(t["units"][1]["qemu"]), "PCHS=10/10/17 translation=none LCHS=10/10/17 s=1700");
}

// The layout of ExportLines.PastTheBiosTheGeometryIsUntranslated, on a
// disk of zeros of its size: SeaBIOS keeps the geometry untranslated.
TEST_F(ExportLinesToolsTest, QemuTakesBiosChsTransNonePastCylinder1023) {
  if (!have("qemu-system-x86_64")) GTEST_SKIP() << "QEMU is not installed";
  ExportInput in;
  in.image = dir / "big.img";
  in.geometry = {1024, 8};
  in.units = {{17, 46359}, {46376, 46376}, {92752, 46512}};
  const ExportLines x = export_lines(in);
  std::filesystem::resize_file((std::ofstream(x.disk->file), x.disk->file), 1026 * 8 * 17 * 512);
  EXPECT_EQ(seabios_drive(x.disk->qemu), "PCHS=1026/8/17 translation=none LCHS=1024/8/17 s=139536");
}

TEST_F(ExportLinesToolsTest, ChdmanKeepsThePrintedGeometry) {
  if (!have("chdman")) GTEST_SKIP() << "chdman (Debian mame-tools) is not installed";
  prepared_disk(dir / "d.img");
  const json t = json::parse(run_tool(dir, {"show", "@d.img", "--json"}).out)["tools"];
  run_export(t["disk"]["export"]);
  for (const json& form : {t["image"], t["disk"]}) {
    ChildResult r = sh(form["chdman"].get<std::string>() + " && chdman info -i " +
                       image_stem(form["file"]) + ".chd");
    EXPECT_EQ(r.status, 0) << form["chdman"] << r.err;
    EXPECT_THAT(r.out, HasSubstr("CYLS:" + std::to_string(form["cylinders"].get<int>()) + ",HEADS:4,SECS:17"));
  }
}

// The text gives the same lines as the document.
TEST_F(ExportLinesToolsTest, TheTextHoldsTheDocumentsLines) {
  prepared_disk(dir / "d.img");
  const json t = json::parse(run_tool(dir, {"show", "@d.img", "--json"}).out)["tools"];
  const std::string text = run_tool(dir, {"show", "@d.img"}).out;
  EXPECT_THAT(text, HasSubstr("    QEMU: " + t["disk"]["qemu"].get<std::string>() + "\n"));
  EXPECT_THAT(text, HasSubstr("    Bochs: " + t["disk"]["bochs"].get<std::string>() + "\n"));
  EXPECT_THAT(text, HasSubstr("    DOSBox: " + t["units"][0]["dosbox"].get<std::string>() + "\n"));
  EXPECT_THAT(text, HasSubstr(": " + t["units"][1]["export"].get<std::string>() + "\n"));
  EXPECT_THAT(text, HasSubstr("    mtools, logical unit 1: " + t["disk"]["mtools"][1]["line"].get<std::string>()));
  EXPECT_THAT(text, HasSubstr("    drive emulator: interleave 7; no bad sectors listed\n"));
}

} // namespace
} // namespace rz::test
