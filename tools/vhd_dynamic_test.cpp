// The dynamic VHD as qemu-img sees it, and read back by PcIn: the disk it
// holds, its blocks of zeros left out, and every block table that points
// where no block can be refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "tests/support/child.h"
#include "tests/support/pc_disks.h"
#include "tests/support/shell.h"
#include "tests/support/tool_run.h"
#include "tools/pc_in.h"
#include "tools/vhd_dynamic.h"

namespace rz::test {
namespace {

using ::testing::HasSubstr;

// The cast to uint8_t keeps bytes from 0x80 up from being sign-extended into the higher bits. n is
// at most 8.
uint64_t be(const std::string& s, size_t off, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | uint8_t(s[off + size_t(i)]);
  return v;
}
// Overwrites four bytes in place, high byte first: 3000 becomes 00 00 0B B8. The string must
// already reach at + 4.
void put32b(std::string& d, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + size_t(i)] = char(v >> (24 - 8 * i));
}

class VhdDynamicTest : public ::testing::Test {
 protected:
  // Leaves the exit status to the caller, who checks it along with the command's output.
  ChildResult sh(const std::string& cmd) {
    ChildResult r = run_shell(cmd, dir.path(), {}, 60);
    EXPECT_TRUE(r.exited && !r.timed_out) << cmd << ": " << r.describe();
    return r;
  }
  // The disk PcIn reads from a file, or its one line.
  std::string read_back(const std::string& name) {
    // Error line and disk come back in the same string, so a comparison with the expected disk
    // also fails when the file is refused.
    PcIn in(posix_io());
    std::string e = in.open(dir / name);
    if (e.empty()) e = in.load_table();
    if (!e.empty()) return e;
    std::string d(size_t(in.blocks()) * 512, '\0');
    for (int64_t b = 0; b < in.blocks(); ++b)
      if (in.read(b, reinterpret_cast<uint8_t*>(&d[size_t(b) * 512]))) return "cannot read";
    return d;
  }
  TempDir dir;
};

// Exports one image both raw and as a dynamic VHD, then holds the two against each other through
// qemu-img, the footer's bytes and PcIn.
TEST_F(VhdDynamicTest, QemuImgReadsTheExportAsTheRawDiskWithItsTrueGeometry) {
  for (auto words : {std::vector<std::string>{"--disk", "@pc.img"}, {"--disk", "@pc.vhd", "--vhd=dynamic"}}) {
    // Puts the words common to both exports in front of those that differ.
    words.insert(words.begin(), {"export", eight_unit_disk()});
    ToolRun r = run_tool(dir, words);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  const std::string raw = file_bytes(dir / "pc.img"), vhd = file_bytes(dir / "pc.vhd");
  ChildResult r = sh("qemu-img info -f vpc --output=json pc.vhd");
  ASSERT_EQ(r.status, 0) << r.err;
  auto info = nlohmann::json::parse(r.out);
  EXPECT_EQ(info["format"], "vpc");
  // 45 cylinders of 4 heads and 17 sectors are 3060 sectors, or 1566720 bytes. That is less than
  // one 2 MiB block, so the size must come from the footer and not from the block count.
  EXPECT_EQ(info["virtual-size"], raw.size());
  r = sh("qemu-img compare -f raw -F vpc pc.img pc.vhd");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("Images are identical."));

  // The footer last and its copy first: dynamic, the dynamic header
  // next, the geometry the raw disk's 45 cylinders of 4 heads.
  const std::string f = vhd.substr(vhd.size() - 512);
  // Readers may use either copy, so the two must agree byte for byte.
  EXPECT_EQ(vhd.substr(0, 512), f);
  EXPECT_EQ(f.substr(0, 8), "conectix");
  EXPECT_EQ(be(f, 16, 8), 512u);
  EXPECT_EQ(be(f, 48, 8), raw.size());
  EXPECT_EQ(be(f, 56, 2), 45u);
  EXPECT_EQ(be(f, 58, 1), 4u);
  EXPECT_EQ(be(f, 59, 1), 17u);
  EXPECT_EQ(be(f, 60, 4), 3u);
  EXPECT_EQ(vhd.substr(512, 8), "cxsparse");
  // The header begins at byte 512, so its field offsets are added to that.
  EXPECT_EQ(be(vhd, 512 + 32, 4), 2u << 20);
  // The disk read back must end at its true size, though the block that holds it is padded to 2
  // MiB.
  EXPECT_EQ(read_back("pc.vhd"), raw);
}

TEST_F(VhdDynamicTest, BlocksOfZerosTakeNoRoom) {
  // 700 cylinders of 2 heads: five blocks of 2 MiB and most of a sixth,
  // data in the first and the fourth only.
  constexpr int64_t kBlock = 2 << 20;
  // 700 * 2 * 17 sectors are 12185600 bytes, about 5.8 blocks, so six table entries are needed.
  const VhdDisk d{700, 2, 17, 0, {}};
  std::string disk(size_t(d.bytes()), '\0');
  disk.replace(100, 5, "first");
  disk.replace(size_t(3 * kBlock + 4096), 6, "fourth");
  write_file(dir / "d.raw", disk);
  {
    // Both files are given the same name, as in an export to a dynamic VHD. Only out is committed;
    // raw just supplies the data, and the scope ends both before the directory is counted.
    OutFile raw(posix_io(), dir / "d.vhd", false), out(posix_io(), dir / "d.vhd", false);
    ASSERT_EQ(raw.open(), "");
    ASSERT_EQ(raw.write(disk.data(), disk.size()), "");
    ASSERT_EQ(out.open(), "");
    ASSERT_EQ(write_dynamic_vhd(raw, d, out), "");
    ASSERT_EQ(out.commit(), "");
  }
  const std::string vhd = file_bytes(dir / "d.vhd");
  // Footer copy, header, a sector of table, two blocks with their
  // bitmaps, the footer.
  EXPECT_EQ(vhd.size(), size_t(512 + 1024 + 512 + 2 * (512 + kBlock) + 512));
  EXPECT_EQ(be(vhd, 512 + 28, 4), 6u);
  // The table begins at 512 + 1024 = 1536 and takes one sector, so the first bitmap is at byte
  // 2048, sector 4.
  EXPECT_EQ(be(vhd, 1536, 4), 4u);
  EXPECT_EQ(be(vhd, 1536 + 4, 4), 0xFFFFFFFFu);
  // Entry 3 lies 12 bytes into the table. Its block follows the first one's bitmap of 1 sector and
  // data of 4096: 4 + 1 + 4096 = 4101.
  EXPECT_EQ(be(vhd, 1536 + 12, 4), 4u + 1 + kBlock / 512);
  ChildResult r = sh("qemu-img compare -f raw -F vpc d.raw d.vhd");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(read_back("d.vhd") == disk);
  // The two files are d.raw and d.vhd.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "a scratch file left behind";
}

// A dynamic VHD qemu-img made and QEMU wrote two blocks of (the first
// and the third of four), then its table made hostile.
TEST_F(VhdDynamicTest, ABlockTablePointingWhereNoBlockCanBeIsRefused) {
  // 8 MiB make four blocks of 2 MiB, and the write at 4M falls into the third. force_size keeps
  // the disk at exactly 8 MiB, where qemu-img would otherwise round it to a CHS geometry.
  ChildResult r = sh("qemu-img create -q -f vpc -o subformat=dynamic,force_size=on q.vhd 8M && "
                     "qemu-io -f vpc -c 'write -q -P 0x11 0 4k' -c 'write -q -P 0x22 4M 4k' q.vhd");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string good = file_bytes(dir / "q.vhd");
  const std::string want = read_back("q.vhd");
  ASSERT_EQ(want.size(), size_t(8 << 20));
  // The write covers bytes 0 to 4095, so the next byte must still read as zero.
  EXPECT_EQ(want[4096 - 1], 0x11);
  EXPECT_EQ(want[4096], 0);
  EXPECT_EQ(want[(4 << 20) + 1], 0x22);
  // The table's place is taken from the header, as qemu-img need not lay out the file as
  // write_dynamic_vhd does.
  const size_t table = size_t(be(good, 512 + 16, 8));
  const uint32_t first = uint32_t(be(good, table, 4)), third = uint32_t(be(good, table + 8, 4));
  // The overlap cases need both blocks in use, with real sector numbers to move or copy.
  ASSERT_NE(first, 0xFFFFFFFFu);
  ASSERT_NE(third, 0xFFFFFFFFu);
  // A case changes a copy of the good file and names a part of the message expected for it.
  struct Case {
    const char* what;
    std::function<void(std::string&)> change;
    const char* says;
  };
  // The first sector number behind the file. A block starting 8 sectors earlier begins inside the
  // file but cannot end there, and 0xFFFFFFFE is the highest entry that does not mean unused.
  const uint32_t end = uint32_t(good.size() / 512);
  const Case cases[] = {
      {"the third over the first", [&](std::string& v) { put32b(v, table + 8, first + 1); },
       "blocks 0 and 2 of the VHD's block table overlap"},
      {"the second on the first", [&](std::string& v) { put32b(v, table + 4, first); },
       "blocks 0 and 1 of the VHD's block table overlap"},
      {"one past the file", [&](std::string& v) { put32b(v, table + 12, end); },
       "block 3 of the VHD's block table lies past the end of the file"},
      {"one ending past the file", [&](std::string& v) { put32b(v, table + 8, end - 8); },
       "block 2 of the VHD's block table lies past the end of the file"},
      {"one at the file's largest sector number", [&](std::string& v) { put32b(v, table + 4, 0xFFFFFFFE); },
       "block 1 of the VHD's block table lies past the end of the file"},
      {"one over the table", [&](std::string& v) { put32b(v, table + 4, uint32_t(table / 512)); },
       "block 1 of the VHD's block table lies over the VHD's headers"},
      {"the table past the file",
       [&](std::string& v) {
         // Changes the low half of the 8-byte table offset, at 16 to 23 in the header.
         put32b(v, 512 + 20, 0x7FFFFFFF);
         put32b(v, 512 + 36, 0);
         // The new checksum matches the changed header, so the table offset is the only thing left
         // to refuse.
         put32b(v, 512 + 36, vhd_header_checksum(reinterpret_cast<const uint8_t*>(&v[512])));
       },
       "the VHD block table at byte "},
      {"blocks of 3000 bytes",
       [&](std::string& v) {
         put32b(v, 512 + 32, 3000);
         put32b(v, 512 + 36, 0);
         put32b(v, 512 + 36, vhd_header_checksum(reinterpret_cast<const uint8_t*>(&v[512])));
       },
       "blocks of 3000 bytes, not a power of two from 512 to 256 MiB"},
      {"too few entries",
       [&](std::string& v) {
         // Three entries cannot cover the four blocks that the footer's 8 MiB call for.
         put32b(v, 512 + 28, 3);
         put32b(v, 512 + 36, 0);
         put32b(v, 512 + 36, vhd_header_checksum(reinterpret_cast<const uint8_t*>(&v[512])));
       },
       "the VHD block table has 3 entries, fewer than the 4 blocks of its disk"},
      {"a differencing disk",
       [&](std::string& v) {
         // Only the footer at the end is changed, to disk type 4 with a fresh checksum; its copy
         // at the front stays as it was.
         const size_t f = v.size() - 512;
         put32b(v, f + 60, 4);
         put32b(v, f + 64, 0);
         put32b(v, f + 64, vhd_checksum(reinterpret_cast<const uint8_t*>(&v[f])));
       },
       "a differencing VHD, whose data lies in its parent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the good file, so changes do not add up.
    std::string v = good;
    c.change(v);
    write_file(dir / "bad.vhd", v);
    const std::string got = read_back("bad.vhd");
    // A disk read back would not begin with the file's path, so this also shows that the file was
    // refused.
    EXPECT_THAT(got, testing::StartsWith(dir / "bad.vhd: "));
    EXPECT_THAT(got, HasSubstr(c.says));
  }
}

} // namespace
} // namespace rz::test
