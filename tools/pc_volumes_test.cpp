// Every volume of an exported disk as tools nobody here wrote read it
// from its partition: sleuthkit's fsstat and fls, fsck.fat, mtools'
// minfo and 7-Zip, on disks whose partitions reach past block 65535 and
// cylinder 1023; and two exports of one disk are the same bytes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "tests/support/child.h"
#include "tests/support/pc_disks.h"
#include "tools/disk_tool.h"

namespace rz::test {
namespace {

using ::testing::HasSubstr;

struct Disk {
  const char* what;
  const DriveType* type; // null: the eight units' disk of 40 x 4
  int units;
};

// Each disk prepared once for the whole test program, only read.
const std::string& prepared(const Disk& d) {
  static std::map<const DriveType*, std::pair<std::unique_ptr<Session>, std::string>> disks;
  if (!d.type) return eight_unit_disk();
  auto& [s, img] = disks[d.type];
  if (!s) {
    s = std::make_unique<Session>();
    img = prepare_all_units(*s, *d.type, d.units);
  }
  return img;
}

struct Part {
  int64_t start, size;
};

class PcVolumesTest : public ::testing::Test {
 protected:
  ChildResult sh(const std::string& cmd) {
    ChildResult r = run_shell(cmd, dir.path(), {}, 60);
    EXPECT_TRUE(r.exited && !r.timed_out) << cmd << ": " << r.describe();
    return r;
  }
  // Exports the image to dir/NAME; false (a failure recorded) when the
  // tool refuses.
  bool export_disk(const std::string& image, const std::string& name) {
    std::vector<std::string> words{"rivuzaz-disk", "export", image, "--disk", dir / name};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    std::ostringstream out, err;
    const int status = disk_tool(int(argv.size()), argv.data(), out, err);
    EXPECT_EQ(status, 0) << err.str();
    return status == 0;
  }
  // The FAT12 partitions sfdisk finds, in disk order.
  std::vector<Part> fat_partitions(const std::string& name) {
    ChildResult r = sh("sfdisk -J " + name);
    EXPECT_EQ(r.status, 0) << r.err;
    const nlohmann::json table = nlohmann::json::parse(r.out);
    std::vector<Part> v;
    for (auto& p : table["partitiontable"]["partitions"])
      if (p["type"] == "1") v.push_back({p["start"], p["size"]});
    return v;
  }
  TempDir dir;
};

const DriveType* const kNone = nullptr;
const Disk kDisks[] = {
    {"eight units on 40 x 4", kNone, 8},
    {"eight units on 820 x 6, the last from block 65536 on", &kEight820x6, 8},
    {"the sample 70MB 1024x8, past cylinder 1023", &kSample1024x8, 3},
    {"eight units of 1023 tracks in exactly 1024 x 8", &kEight1024x8, 8},
};

TEST_F(PcVolumesTest, EveryToolFindsEachVolumeAtItsPartitionsStart) {
  for (const Disk& d : kDisks) {
    SCOPED_TRACE(d.what);
    std::filesystem::remove(dir / "pc.img");
    ASSERT_TRUE(export_disk(prepared(d), "pc.img"));
    const std::vector<Part> parts = fat_partitions("pc.img");
    ASSERT_EQ(parts.size(), size_t(d.units));
    for (int n = 0; n < d.units; ++n) {
      const std::string start = std::to_string(parts[n].start), unit = "UNIT" + std::to_string(n);
      SCOPED_TRACE("unit " + std::to_string(n) + " at " + start);
      write_file(dir / "hello.txt", "hello from " + unit + "\n");
      ASSERT_EQ(sh("mcopy -i pc.img@@" + std::to_string(parts[n].start * 512) + " hello.txt ::HELLO.TXT").status, 0);

      ChildResult r = sh("fsstat -o " + start + " pc.img");
      EXPECT_THAT(r.out, HasSubstr("Sectors before file system: " + start + "\n"));
      EXPECT_THAT(r.out, HasSubstr("Volume Label (Boot Sector): " + unit + " "));
      std::ostringstream serial; // the partition's start
      serial << "Volume ID: 0x" << std::hex << parts[n].start << "\n";
      EXPECT_THAT(r.out, HasSubstr(serial.str()));
      r = sh("fls -o " + start + " pc.img");
      EXPECT_THAT(r.out, HasSubstr("HELLO.TXT"));
      r = sh("minfo -i pc.img@@" + std::to_string(parts[n].start * 512) + " ::");
      EXPECT_THAT(r.out, HasSubstr("\nhidden sectors: " + start + "\n"));

      r = sh("dd if=pc.img of=vol.img bs=512 skip=" + start + " count=" + std::to_string(parts[n].size) +
             " status=none && fsck.fat -n -v vol.img");
      EXPECT_EQ(r.status, 0) << r.out << r.err; // the labels agree, nothing to repair
      EXPECT_THAT(r.out, testing::ContainsRegex(" " + start + " hidden sectors\n"));
      EXPECT_THAT(r.out, HasSubstr("vol.img: 2 files,")); // the label and HELLO.TXT
      r = sh("7z l vol.img");
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_THAT(r.out, HasSubstr("Type = FAT"));
      EXPECT_THAT(r.out, HasSubstr("HELLO.TXT"));
    }
  }
}

TEST_F(PcVolumesTest, TheSameDiskExportsToTheSameBytes) {
  for (const Disk& d : kDisks) {
    SCOPED_TRACE(d.what);
    ASSERT_TRUE(export_disk(prepared(d), "one.img"));
    ASSERT_TRUE(export_disk(prepared(d), "two.img"));
    ChildResult r = sh("cmp one.img two.img && rm one.img two.img");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
}

// QEMU takes the geometry from the partition table (unit 0 ends on the
// last head of cylinder 127) and SeaBIOS, given no more than 1024
// cylinders, translates nothing: the CHS fields hold as they are.
TEST_F(PcVolumesTest, ADiskKeptTo1024CylindersBootsUntranslated) {
  if (sh("command -v qemu-system-i386").status != 0) GTEST_SKIP() << "qemu-system-i386 is not installed";
  ASSERT_TRUE(export_disk(prepared(kDisks[3]), "pc.img"));
  ChildResult r = sh("timeout 50 qemu-system-i386 -display none -nic none -no-reboot -boot reboot-timeout=0 "
                     "-drive file=pc.img,format=raw,if=none,id=hd,snapshot=on -device ide-hd,drive=hd "
                     "-chardev file,id=log,path=seabios.log -device isa-debugcon,iobase=0x402,chardev=log");
  EXPECT_EQ(r.status, 0) << r.err;
  r = sh("grep '^drive ' seabios.log");
  EXPECT_THAT(r.out, HasSubstr(": PCHS=1024/8/17 translation=none LCHS=1024/8/17 s=139264\n"));
}

} // namespace
} // namespace rz::test
