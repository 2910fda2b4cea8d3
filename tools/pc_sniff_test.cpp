// adopt of a PC disk: told what it is and the way in, nothing made.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/pc_disks.h"
#include "tests/support/shell.h"
#include "tests/support/tool_run.h"

namespace rz::test {
namespace {

namespace fs = std::filesystem;

TEST(AdoptOfAPcDisk, SaysWhatItIsAndTheWayIn) {
  TempDir dir;
  struct Row {
    std::vector<std::string> form;
    const char* kind;
  };
  const Row rows[] = {
      {{}, "a PC disk (block 0 holds a partition table, not a bad-sector table record)"},
      {{"--vhd"}, "a VHD"},
      {{"--vhd=dynamic"}, "a VHD"},
  };
  for (const Row& r : rows) {
    std::vector<std::string> words{"export", eight_unit_disk(), "--disk", "@pc", "--force"};
    words.insert(words.end(), r.form.begin(), r.form.end());
    ASSERT_EQ(run_tool(dir, words).status, 0);
    const std::string before = file_bytes(dir / "pc");
    // The geometry export gave it, so that only what it is is wrong.
    ToolRun got = run_tool(dir, {"adopt", "@pc", "--cylinders", "45", "--heads", "4"});
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.err, "rivuzaz-disk: " + dir / "pc: " + r.kind +
                           ", not a dump of a drive; bring its volumes into a prepared disk with rivuzaz-disk import "
                           "PREPARED --disk " + dir / "pc\n");
    EXPECT_FALSE(fs::exists(dir / "pc.json"));
    EXPECT_FALSE(fs::exists(dir / "pc.trk"));
    EXPECT_TRUE(file_bytes(dir / "pc") == before);
  }
  // A blank dump is adopted as before.
  write_file(dir / "blank", std::string(45 * 4 * 17 * 512, '\0'));
  EXPECT_EQ(run_tool(dir, {"adopt", "@blank", "--cylinders", "45", "--heads", "4"}).status, 0);
}

} // namespace
} // namespace rz::test
