// export --unit N OUT --pc: the unit alone as a PC disk, as sfdisk,
// mtools, minfo and qemu-img read it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/child.h"
#include "tests/support/pc_disks.h"
#include "tests/support/shell.h"
#include "tests/support/tool_run.h"
#include "tools/unit_pc.h"

namespace rz::test {
namespace {

using ::testing::HasSubstr;

// A row where the count has no fitting pair of its own shows that the search goes on to the next
// count.
TEST(SmallestPcGeometry, FewestTracksThenMostHeads) {
  struct Row {
    int64_t tracks;
    PcGeometry want;
  };
  // 17 has no divisor from 2 to 16, so it stays at one head, while 18 takes 9 heads. 1025 is too
  // many cylinders for one head but divides by 5, giving 205.
  const Row rows[] = {
      {1, {1, 1}},        {16, {1, 16}},       {17, {17, 1}},       {18, {2, 9}},
      {61, {61, 1}},      {100, {10, 10}},     {3856, {241, 16}},   {1031, {86, 12}}, // 1031 is prime: 1032
      {16384, {1024, 16}}, {1025, {205, 5}},
  };
  for (const Row& r : rows) EXPECT_EQ(smallest_pc_geometry(r.tracks), r.want) << r.tracks;
}

class UnitPcTest : public ::testing::Test {
 protected:
  // The expectations here record a failed command without ending the test, so callers can use the
  // output directly.
  ChildResult sh(const std::string& cmd) {
    ChildResult r = run_shell(cmd, dir.path(), {}, 60);
    EXPECT_TRUE(r.exited && !r.timed_out) << cmd << ": " << r.describe();
    EXPECT_EQ(r.status, 0) << cmd << ": " << r.out << r.err;
    return r;
  }
  TempDir dir;
};

// Unit 3 of the eight: 391 blocks, 23 tracks and the record's make 24,
// 2 cylinders of 12 heads; its first FAT sector is listed.
TEST_F(UnitPcTest, OnePrimaryPartitionOnTheFewestTracks) {
  ToolRun r = run_tool(dir, {"export", eight_unit_disk(), "--unit", "3", "@pc.img", "--pc"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, eight_unit_disk() + ": logical unit 3 (391 blocks) to " + dir / "pc.img" +
                       ", a PC disk of 2 cylinders, 12 heads, 17 sectors a track: its one primary FAT12 partition "
                       "from block 17; 1 listed sector taken from its alternate\n");
  // The same unit exported without --pc gives the plain volume to compare with.
  ASSERT_EQ(run_tool(dir, {"export", eight_unit_disk(), "--unit", "3", "@u3.vol"}).status, 0);
  const std::string disk = file_bytes(dir / "pc.img"), vol = file_bytes(dir / "u3.vol");
  // 24 tracks of 17 are 408 sectors: 17 for the boot record's track and the volume's 391, with
  // none to spare.
  ASSERT_EQ(disk.size(), size_t(2 * 12 * 17 * 512));
  // The volume's first sector is left out, since its boot record was fitted to the new disk and
  // may differ.
  EXPECT_TRUE(disk.compare(17 * 512 + 512, vol.size() - 512, vol, 512) == 0);

  auto parts = nlohmann::json::parse(sh("sfdisk -J pc.img").out)["partitiontable"]["partitions"];
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0]["start"], 17);
  EXPECT_EQ(parts[0]["size"], 391);
  EXPECT_EQ(parts[0]["type"], "1");
  EXPECT_THAT(sh("sfdisk --verify pc.img").out, HasSubstr("No errors detected."));
  // 8704 is 17 * 512, the byte where the partition begins; mtools takes it after the @@.
  EXPECT_THAT(sh("mdir -i pc.img@@8704 ::").out, HasSubstr("Volume in drive : is UNIT3"));
  EXPECT_THAT(sh("minfo -i pc.img@@8704 ::").out, HasSubstr("hidden sectors: 17\n"));
  // 40000 bytes spread over 79 sectors, so the copy there and back has to follow the FAT, not just
  // a single sector.
  write_file(dir / "in.txt", std::string(40000, 'x'));
  sh("mcopy -i pc.img@@8704 in.txt ::/IN.TXT && mcopy -n -i pc.img@@8704 ::/IN.TXT back.txt && cmp in.txt back.txt");

  for (const char* vhd : {"--vhd", "--vhd=dynamic"}) {
    SCOPED_TRACE(vhd);
    // The second pass writes pc.vhd again, hence --force.
    ASSERT_EQ(run_tool(dir, {"export", eight_unit_disk(), "--unit", "3", "@pc.vhd", "--pc", vhd, "--force"}).status, 0);
    auto info = nlohmann::json::parse(sh("qemu-img info -f vpc --output=json pc.vhd").out);
    // The size counts the disk alone, without the footer or the dynamic VHD's headers.
    EXPECT_EQ(info["virtual-size"], 2 * 12 * 17 * 512);
    // The file changed above by mcopy differs, so against a fresh one.
    ASSERT_EQ(run_tool(dir, {"export", eight_unit_disk(), "--unit", "3", "@fresh.img", "--pc", "--force"}).status, 0);
    EXPECT_THAT(sh("qemu-img compare -f raw -F vpc fresh.img pc.vhd").out, HasSubstr("Images are identical."));
  }
}

} // namespace
} // namespace rz::test
