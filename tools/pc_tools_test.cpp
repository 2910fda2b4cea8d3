// The exported disk of eight units as tools nobody here wrote see it:
// sfdisk and sleuthkit's mmls list the partitions, mtools reads and
// writes the volumes, qemu-img takes the VHD, QEMU boots it and SeaBIOS
// gives its true geometry, chdman keeps that geometry in a CHD.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>

#include "tests/support/child.h"
#include "tests/support/pc_disks.h"
#include "tools/disk_tool.h"

namespace rz::test {
namespace {

using ::testing::HasSubstr;

// The partitions' starts and sizes (see pc_export_test.cpp), the disk's
// 45 cylinders of 4 heads, and the extended partition from block 340.
constexpr int64_t kStarts[8] = {34, 357, 765, 1105, 1513, 1853, 2261, 2601};
constexpr int64_t kBlocks[8] = {306, 340, 289, 391, 272, 357, 323, 408};
constexpr int kCylinders = 45;
constexpr int64_t kDiskBlocks = 3060;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class PcToolsTest : public ::testing::Test {
 protected:
  // Exports the eight units' disk to dir/NAME with the extra words.
  std::string export_disk(const std::string& name, std::vector<std::string> extra = {}) {
    std::vector<std::string> words{"rivuzaz-disk", "export", eight_unit_disk(), "--disk", dir / name};
    words.insert(words.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    std::ostringstream out, err;
    EXPECT_EQ(disk_tool(int(argv.size()), argv.data(), out, err), 0) << err.str();
    return dir / name;
  }
  ChildResult sh(const std::string& cmd) {
    ChildResult r = run_shell(cmd, dir.path(), {}, 60);
    EXPECT_TRUE(r.exited && !r.timed_out) << cmd << ": " << r.describe();
    return r;
  }
  TempDir dir;
};

TEST_F(PcToolsTest, SfdiskAndMmlsListEveryPartitionWhereExpected) {
  export_disk("pc.img");
  ChildResult r = sh("sfdisk -J pc.img");
  ASSERT_EQ(r.status, 0) << r.err;
  auto parts = nlohmann::json::parse(r.out)["partitiontable"]["partitions"];
  ASSERT_EQ(parts.size(), 9u) << r.out;
  EXPECT_EQ(parts[0]["start"], 34);
  EXPECT_EQ(parts[0]["size"], 306);
  EXPECT_EQ(parts[0]["type"], "1");
  EXPECT_EQ(parts[1]["start"], 340);
  EXPECT_EQ(parts[1]["size"], kDiskBlocks - 340);
  EXPECT_EQ(parts[1]["type"], "5");
  for (int n = 1; n < 8; ++n) {
    SCOPED_TRACE("unit " + std::to_string(n));
    EXPECT_EQ(parts[n + 1]["node"], "pc.img" + std::to_string(n + 4));
    EXPECT_EQ(parts[n + 1]["start"], kStarts[n]);
    EXPECT_EQ(parts[n + 1]["size"], kBlocks[n]);
    EXPECT_EQ(parts[n + 1]["type"], "1");
  }
  r = sh("sfdisk --verify pc.img");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("No errors detected."));

  r = sh("mmls pc.img");
  ASSERT_EQ(r.status, 0) << r.err;
  std::regex row("\\d+:  \\d+:\\d+ +0*(\\d+) +0*(\\d+) +0*(\\d+) +DOS FAT12 \\(0x01\\)");
  std::vector<std::vector<int64_t>> got;
  for (std::sregex_iterator it(r.out.begin(), r.out.end(), row), end; it != end; ++it)
    got.push_back({std::stoll((*it)[1]), std::stoll((*it)[2]), std::stoll((*it)[3])});
  std::vector<std::vector<int64_t>> want;
  for (int n = 0; n < 8; ++n) want.push_back({kStarts[n], kStarts[n] + kBlocks[n] - 1, kBlocks[n]});
  EXPECT_EQ(got, want) << r.out;
  // Each logical drive's record, on the track before the drive.
  for (int n = 1; n < 8; ++n) {
    char line[80];
    std::snprintf(line, sizeof line, "%010lld   %010lld   0000000001   Extended Table (#%d)", (long long)kStarts[n] - 17,
                  (long long)kStarts[n] - 17, n);
    EXPECT_THAT(r.out, HasSubstr(line));
  }
}

// What fsck.fat, fsstat, minfo and 7-Zip make of each volume is in
// pc_volumes_test.cpp.
TEST_F(PcToolsTest, MtoolsReadsAndWritesEveryVolume) {
  export_disk("pc.img");
  for (int n = 0; n < 8; ++n) {
    SCOPED_TRACE("unit " + std::to_string(n));
    const std::string at = "pc.img@@" + std::to_string(kStarts[n] * 512);
    ChildResult r = sh("mdir -i " + at + " ::");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Volume in drive : is UNIT" + std::to_string(n)));
  }
  // Unit 3's first FAT sector was listed: the export has it in place.
  const std::string at = "pc.img@@" + std::to_string(kStarts[3] * 512);
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "line " + std::to_string(i) + "\n";
  write_file(dir / "in.txt", text);
  ChildResult r = sh("mcopy -i " + at + " in.txt ::/IN.TXT && mcopy -n -i " + at + " ::/IN.TXT back.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(slurp(dir / "back.txt"), text);
}

uint64_t be(const std::string& s, size_t off, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | uint8_t(s[off + size_t(i)]);
  return v;
}

TEST_F(PcToolsTest, TheVhdIsTheRawDiskAndAFooterQemuImgTakes) {
  const std::string raw = slurp(export_disk("pc.img"));
  const std::string vhd = slurp(export_disk("pc.vhd", {"--vhd"}));
  ASSERT_EQ(vhd.size(), raw.size() + 512);
  EXPECT_TRUE(vhd.compare(0, raw.size(), raw) == 0);
  const std::string f = vhd.substr(raw.size());
  EXPECT_EQ(f.substr(0, 8), "conectix");
  EXPECT_EQ(be(f, 8, 4), 2u);
  EXPECT_EQ(be(f, 12, 4), 0x00010000u);
  EXPECT_EQ(be(f, 16, 8), ~uint64_t(0));
  const uint64_t now = uint64_t(std::time(nullptr)) - 946684800;
  EXPECT_LE(be(f, 24, 4), now);
  EXPECT_GT(be(f, 24, 4), now - 3600);
  EXPECT_EQ(f.substr(28, 4), "rivz");
  EXPECT_EQ(f.substr(36, 4), "Wi2k");
  EXPECT_EQ(be(f, 40, 8), raw.size());
  EXPECT_EQ(be(f, 48, 8), raw.size());
  EXPECT_EQ(be(f, 56, 2), uint64_t(kCylinders));
  EXPECT_EQ(be(f, 58, 1), 4u);
  EXPECT_EQ(be(f, 59, 1), 17u);
  EXPECT_EQ(be(f, 60, 4), 2u);
  EXPECT_EQ(uint8_t(f[68 + 6]) >> 4, 4); // a random unique id, version 4
  EXPECT_EQ(f[84], 0);
  EXPECT_EQ(f.substr(85), std::string(427, '\0'));
  const std::string again = slurp(export_disk("again.vhd", {"--vhd"}));
  EXPECT_NE(again.substr(raw.size() + 68, 16), f.substr(68, 16));

  ChildResult r = sh("qemu-img info -f vpc --output=json pc.vhd");
  ASSERT_EQ(r.status, 0) << r.err;
  auto info = nlohmann::json::parse(r.out);
  EXPECT_EQ(info["format"], "vpc");
  EXPECT_EQ(info["virtual-size"], kDiskBlocks * 512);
  r = sh("qemu-img compare -f raw -F vpc pc.img pc.vhd");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("Images are identical."));

  // qemu-img checks the checksum: one bit off and it refuses the footer.
  std::string bad = vhd;
  bad[raw.size() + 67] ^= 1;
  write_file(dir / "bad.vhd", bad);
  r = sh("qemu-img info -f vpc bad.vhd");
  EXPECT_NE(r.status, 0);
  EXPECT_THAT(r.err, HasSubstr("Incorrect header checksum"));
}

// QEMU with the disk as its first IDE disk and no geometry given: it
// takes the geometry from the partition table (unit 0 ends on the last
// head of a cylinder), SeaBIOS logs it and boots the master boot record,
// whose INT 18h gives the boot back; with no disk left to boot and no
// wait before the reboot, -no-reboot ends QEMU.
TEST_F(PcToolsTest, QemuBootsItWithTheTrueGeometry) {
  export_disk("pc.img");
  export_disk("pc.vhd", {"--vhd"});
  for (const char* format : {"raw", "vpc"}) {
    SCOPED_TRACE(format);
    const std::string file = std::string("pc.") + (format == std::string("raw") ? "img" : "vhd");
    std::filesystem::remove(dir / "seabios.log");
    ChildResult r = sh("timeout 50 qemu-system-i386 -display none -nic none -no-reboot -boot reboot-timeout=0 "
                       "-drive file=" + file + ",format=" + format + ",if=none,id=hd,snapshot=on "
                       "-device ide-hd,drive=hd -chardev file,id=log,path=seabios.log "
                       "-device isa-debugcon,iobase=0x402,chardev=log");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string log = slurp(dir / "seabios.log");
    EXPECT_THAT(log, testing::ContainsRegex(": PCHS=45/4/17 translation=none LCHS=45/4/17 s=3060\n"));
    EXPECT_THAT(log, HasSubstr("Booting from Hard Disk...\nBooting from 0000:7c00\n"));
    EXPECT_THAT(log, HasSubstr("No bootable device."));
  }
}

TEST_F(PcToolsTest, ChdmanMakesAChdOfTheTrueGeometry) {
  if (sh("command -v chdman").status != 0) GTEST_SKIP() << "chdman (Debian mame-tools) is not installed";
  export_disk("pc.img");
  ChildResult r = sh("chdman createhd -i pc.img -o pc.chd -chs 45,4,17 -ss 512 && chdman info -i pc.chd && "
                     "chdman extracthd -i pc.chd -o back.img && cmp pc.img back.img");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("CYLS:45,HEADS:4,SECS:17,BPS:512"));
}

} // namespace
} // namespace rz::test
