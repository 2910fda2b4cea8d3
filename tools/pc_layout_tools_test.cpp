// The export's partition tables on disks of several geometries as sfdisk
// reads them: every partition where the layout puts it, each extended
// boot record at the start of a cylinder, and the disk no more cylinders
// than it must be.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <regex>

#include "tests/support/child.h"
#include "tests/support/session.h"
#include "tools/pc_disk.h"

namespace rz::test {
namespace {

// A disk holding only the layout's master and extended boot records.
void write_tables(const PcLayout& l, const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t(l.blocks() * 512)), 0);
  uint8_t s[512];
  build_mbr(l, s);
  ASSERT_EQ(::pwrite(fd, s, 512, 0), 512);
  for (size_t k = 1; k < l.parts.size(); ++k) {
    build_ebr(l, k, s);
    ASSERT_EQ(::pwrite(fd, s, 512, off_t(l.parts[k].ebr * 512)), 512);
  }
  ::close(fd);
}

TEST(PcLayoutTools, SfdiskFindsEachPartitionWithItsRecordOnACylinder) {
  struct Row {
    const char* what;
    Geometry g;
    std::vector<UnitSpan> units;
    int cylinders;
    std::vector<int64_t> starts; // of the FAT12 partitions
  };
  std::vector<UnitSpan> eight1023;
  for (int n = 0; n < 8; ++n) eight1023.push_back({68 + n * 17391, 17391});
  const Row rows[] = {
      {"fits 1024 cylinders exactly", {1024, 8}, eight1023, 1024,
       {17, 17425, 34833, 52241, 69649, 87057, 104465, 121873}},
      {"the sample 70MB 1024x8 cannot fit", {1024, 8}, {{68, 46376}, {46444, 46376}, {92820, 46444}}, 1026,
       {68, 46529, 93041}},
      {"a small disk keeps its 5 cylinders", {5, 2}, {{34, 51}, {85, 85}}, 5, {17, 85}},
      {"the smallest: one unit on two heads", {2, 2}, {{17, 51}}, 2, {17}},
      {"the walkthrough's disk grows a cylinder", {306, 4}, {{34, 10370}, {10404, 10404}}, 307, {34, 10421}},
  };
  TempDir dir;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const PcLayout l = lay_out_pc_disk(r.g, r.units);
    write_tables(l, dir / "pc.img");
    ChildResult c = run_shell("sfdisk -d pc.img", dir.path(), {}, 30);
    ASSERT_EQ(c.status, 0) << c.err;
    std::vector<int64_t> fat;
    const std::regex line("start= *(\\d+), size= *(\\d+), type=(\\w+)");
    for (std::sregex_iterator it(c.out.begin(), c.out.end(), line), end; it != end; ++it) {
      const int64_t start = std::stoll((*it)[1]), size = std::stoll((*it)[2]);
      EXPECT_LE(start + size, int64_t(r.cylinders) * r.g.heads * 17) << c.out;
      if ((*it)[3] != "1") continue;
      fat.push_back(start);
      const size_t n = fat.size() - 1;
      ASSERT_LT(n, r.units.size()) << c.out;
      EXPECT_EQ(size, r.units[n].blocks);
      // A logical drive's record, a track before it, starts a cylinder.
      if (n > 0) {
        EXPECT_EQ((start - 17) % (r.g.heads * 17), 0) << "unit " << n;
      }
    }
    EXPECT_EQ(fat, r.starts) << c.out;
    EXPECT_EQ(l.cylinders, r.cylinders);
    c = run_shell("sfdisk --verify pc.img", dir.path(), {}, 30);
    EXPECT_THAT(c.out, testing::HasSubstr("No errors detected.")) << c.err;
  }
}

} // namespace
} // namespace rz::test
