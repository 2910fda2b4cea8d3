// import --disk: a disk exported, changed by mtools at its partitions'
// offsets (as an emulator's DOS would change it) and imported is the
// prepared disk with those changes; every PC disk that is not what the
// export made of the image is refused with one line, the image untouched.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "tests/support/child.h"
#include "tests/support/pc_disks.h"
#include "tests/support/shell.h"
#include "tests/support/tool_run.h"

namespace rz::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Both are in sectors of 512 bytes. start counts from the beginning of the PC disk, so start * 512
// is the byte offset mtools needs.
struct Part {
  int64_t start, blocks;
};

// Gives each test its own copy of the prepared disk in a temporary directory. sh and tool check
// the exit status with EXPECT, so a failing command marks the test as failed but its result is
// still returned.
class DiskImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The image consists of three files that belong together, so they are copied under one new
    // stem.
    for (const char* ext : {"", ".json", ".trk"}) fs::copy_file(eight_unit_disk() + ext, dir / (std::string("d.img") + ext));
  }
  ChildResult sh(const std::string& cmd) {
    ChildResult r = run_shell(cmd, dir.path(), {}, 60);
    EXPECT_TRUE(r.exited && !r.timed_out) << cmd << ": " << r.describe();
    EXPECT_EQ(r.status, 0) << cmd << ": " << r.out << r.err;
    return r;
  }
  ToolRun tool(std::vector<std::string> words) {
    ToolRun r = run_tool(dir, std::move(words));
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
  }
  // The partitions of a raw PC disk as sfdisk reads them, in unit order.
  std::vector<Part> partitions(const std::string& name) {
    auto j = nlohmann::json::parse(sh("sfdisk -J " + name).out)["partitiontable"]["partitions"];
    std::vector<Part> v;
    // Type 1 picks the primary and the logical drives and drops the extended partition, which is
    // of type 5 and only contains the others. Index n of the result is therefore unit n.
    for (auto& p : j)
      if (p["type"] == "1") v.push_back({p["start"], p["size"]});
    return v;
  }
  // Each unit's volume as export --unit gives it.
  std::vector<std::string> volumes() {
    std::vector<std::string> v;
    // All eight exports go through the same file, vol, which is why they need --force; each is
    // read before the next one replaces it.
    for (int n = 0; n < 8; ++n) {
      tool({"export", "@d.img", "--unit", std::to_string(n), "@vol", "--force"});
      v.push_back(file_bytes(dir / "vol"));
    }
    return v;
  }
  // "md5  path" of every file of a FAT volume, read by mtools.
  std::string files_of(const std::string& at) {
    // The closing "true" lets the command succeed even when mcopy fails, for instance because a
    // volume has no files. The tree is then empty, xargs -r runs nothing, and the result is an
    // empty string. Sorting the names makes the results of two volumes comparable as strings.
    sh("rm -rf tree && mkdir tree && mcopy -s -n -i " + at + " '::*' tree/ 2>/dev/null; true");
    return sh("cd tree && find . -type f | sort | xargs -r md5sum").out;
  }
  TempDir dir;
};

// Numbered lines make the contents differ from place to place. The count decides how far a file
// reaches: 3000 lines tagged "big" are 40890 bytes and so touch 80 sectors, while 20 lines tagged
// "small" are 270 bytes and fit into one.
std::string text(int lines, const std::string& tag) {
  std::string t;
  for (int i = 0; i < lines; ++i) t += tag + " line " + std::to_string(i) + "\n";
  return t;
}

// Round 1 adds files, among them over unit 0's and unit 3's listed first
// FAT sectors and unit 6's listed root directory; round 2 deletes some
// and adds others.
const char* const kRounds[2] = {
    "mcopy -i {0} big.txt ::/BIG.TXT && mcopy -i {3} big.txt ::/BIG.TXT && mcopy -i {3} small.txt ::/S.TXT && "
    "mmd -i {2} ::/SUB && mcopy -i {2} small.txt ::/SUB/IN.TXT && mcopy -i {6} small.txt ::/ROOT.TXT && "
    "mcopy -i {7} big.txt ::/SEVEN.TXT",
    "mdel -i {0} ::/BIG.TXT && mcopy -i {0} small.txt ::/AFTER.TXT && mdel -i {3} ::/S.TXT && "
    "mcopy -i {3} other.txt ::/OTHER.TXT && mdeltree -i {2} ::/SUB && mcopy -i {6} other.txt ::/ROOT.TXT -o",
};

// Turns each {n} into file@@offset, the way mtools addresses a volume inside a larger file; a
// partition at block 34 becomes work.img@@17408. The search repeats until the key is gone, because
// a round may name a unit several times, and it ends because the replacement contains no braces.
std::string with_offsets(std::string cmd, const std::string& file, const std::vector<Part>& parts) {
  for (size_t n = 0; n < parts.size(); ++n) {
    const std::string key = "{" + std::to_string(n) + "}";
    const std::string at = file + "@@" + std::to_string(parts[n].start * 512);
    for (size_t p; (p = cmd.find(key)) != std::string::npos;) cmd.replace(p, key.size(), at);
  }
  return cmd;
}

// The parameter is the form of the PC disk that gets imported: raw, fixed or dynamic.
class RoundTrip : public DiskImportTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RoundTrip, GivesEveryUnitItsChangedVolumeAndKeepsInitsBootRecords) {
  const std::string form = GetParam();
  write_file(dir / "big.txt", text(3000, "big"));
  write_file(dir / "small.txt", text(20, "small"));
  write_file(dir / "other.txt", text(700, "other"));
  // Taken before the first import, so the boot records after both rounds are measured against the
  // original ones and not against each other.
  const std::vector<std::string> init = volumes();
  // The second round exports the image as the first import left it, so its deletions work on files
  // that went through an import.
  for (const char* round : kRounds) {
    SCOPED_TRACE(round);
    // work.img: the raw disk mtools changes; pc: what is imported.
    std::string pc = "work.img";
    if (form == "raw") {
      tool({"export", "@d.img", "--disk", "@work.img", "--force"});
    } else if (form == "fixed") {
      // A fixed VHD keeps its data where the raw disk has it.
      tool({"export", "@d.img", "--disk", "@work.img", "--vhd", "--force"});
      pc = "work.img";
    } else {
      // A dynamic VHD changed by QEMU: made raw, changed, written again
      // by qemu-img as its own dynamic VHD.
      tool({"export", "@d.img", "--disk", "@ours.vhd", "--vhd=dynamic", "--force"});
      // sfdisk and mtools need a flat file in which block n lies at n * 512. A dynamic VHD finds
      // its data through a block table, so the changes are made on a raw copy.
      sh("qemu-img convert -f vpc -O raw ours.vhd work.img");
      pc = "qemu.vhd";
    }
    const std::vector<Part> parts = partitions("work.img");
    ASSERT_EQ(parts.size(), 8u);
    sh(with_offsets(round, "work.img", parts));
    // force_size keeps qemu-img from rounding the disk to a geometry of its own; the import
    // refuses a PC disk whose block count is not exactly the expected one.
    if (form == "dynamic") sh("qemu-img convert -f raw -O vpc -o subformat=dynamic,force_size=on work.img qemu.vhd");

    ToolRun r = tool({"import", "@d.img", "--disk", "@" + pc});
    // The count of listed sectors must begin with 1 to 9, so a round that changed no listed sector
    // fails here instead of passing without having tested the alternates.
    EXPECT_THAT(r.out, testing::MatchesRegex("(logical unit [0-7]: [0-9]+ blocks? changed\n)+.*d.img: .* into logical "
                                             "units 0 to 7; [0-9]+ blocks changed, [1-9][0-9]* of them listed sectors "
                                             "written to their alternates\n"));
    EXPECT_EQ(r.err, "");
    const std::string disk = file_bytes(dir / "work.img");
    const std::vector<std::string> now = volumes();
    for (int n = 0; n < 8; ++n) {
      SCOPED_TRACE("unit " + std::to_string(n));
      const Part p = parts[size_t(n)];
      ASSERT_EQ(now[n].size(), size_t(p.blocks) * 512);
      EXPECT_TRUE(now[n].compare(0, 512, init[n], 0, 512) == 0) << "not INIT's boot record";
      // Past the boot record, the volume must equal the partition byte for byte. Both sides start
      // one block in, because the export adjusts the boot record on the PC disk and the first
      // blocks may therefore differ.
      EXPECT_TRUE(now[n].compare(512, std::string::npos, disk, size_t(p.start + 1) * 512, size_t(p.blocks - 1) * 512) == 0);
      write_file(dir / "vol", now[n]);
      // Reads both sides through mtools as well, which shows that the image's own boot record
      // still describes the file system the PC disk carries.
      EXPECT_EQ(files_of("vol"), files_of("work.img@@" + std::to_string(p.start * 512)));
    }
  }
  // What the rounds left, by mtools on the units as the driver gives them.
  tool({"export", "@d.img", "--unit", "3", "@vol", "--force"});
  const std::string three = files_of("vol");
  EXPECT_THAT(three, HasSubstr("./BIG.TXT"));
  EXPECT_THAT(three, HasSubstr("./OTHER.TXT"));
  EXPECT_THAT(three, Not(HasSubstr("./S.TXT")));
  tool({"export", "@d.img", "--unit", "0", "@vol", "--force"});
  // md5sum prints 32 digits and two spaces before the name, so the 9 characters of small.txt begin
  // at offset 34. With the name exchanged, the line is what files_of gives for a volume whose only
  // file is AFTER.TXT with that content.
  EXPECT_EQ(files_of("vol"), sh("md5sum small.txt").out.replace(34, 9, "./AFTER.TXT"));
}

INSTANTIATE_TEST_SUITE_P(Forms, RoundTrip, ::testing::Values("raw", "fixed", "dynamic"));

// Lowest byte first, as the partition table stores its numbers: 272, or 0x110, becomes 10 01 00
// 00.
void put32l(std::string& d, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + size_t(i)] = char(v >> (8 * i));
}
// Highest byte first, as a VHD stores its numbers. The cases below use it at byte 1536, the first
// entry of the block table, behind the 512-byte footer copy and the 1024-byte dynamic header. The
// entry is a sector number: 1 points into the headers, and 0x00100000 points 512 MiB into the
// file, past its end.
void put32b(std::string& d, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + size_t(i)] = char(v >> (24 - 8 * i));
}
// Where entry `slot` of the table in block b lies.
size_t entry_at(int64_t b, int slot) { return size_t(b) * 512 + 446 + size_t(slot) * 16; }

// One way of spoiling an export. change edits the file's bytes in memory, and says must occur
// somewhere in the error, so a part of the message is enough where the rest varies, as with a
// checksum's value.
struct Bad {
  const char* what;
  const char* form; // the export it starts from: raw, fixed, dynamic
  std::function<void(std::string&, const std::vector<Part>&)> change;
  const char* says;
};

// The extended boot record of logical drive n lies on the track before it.
int64_t ebr(const std::vector<Part>& p, int n) { return p[size_t(n)].start - 17; }

// In a 16-byte table entry, offset 4 holds the type, 8 the start and 12 the number of blocks. A
// logical drive's start counts from its own extended boot record: unit 3's lies at block 1088, so
// 34 in place of 17 moves the drive from 1105 to 1122.
const Bad kBad[] = {
    {"a sector short", "raw", [](std::string& d, auto&) { d.resize(d.size() - 512); },
     "a raw disk of 3059 blocks, not the 3060 (45 cylinders, 4 heads) export --disk makes of"},
    {"a sector more", "raw", [](std::string& d, auto&) { d.append(512, '\0'); }, "a raw disk of 3061 blocks, not the 3060"},
    {"not whole sectors", "raw", [](std::string& d, auto&) { d.append(100, '\0'); }, "bytes, not whole sectors of 512"},
    {"the primary moved", "raw", [](std::string& d, auto&) { put32l(d, entry_at(0, 0) + 8, 51); },
     "logical unit 0's partition (the primary) starts at block 51, not at block 34 where it was"},
    {"a logical drive moved", "raw", [](std::string& d, auto& p) { put32l(d, entry_at(ebr(p, 3), 0) + 8, 34); },
     "logical unit 3's partition (logical drive 3) starts at block 1122, not at block 1105 where it was"},
    {"the primary of another type", "raw", [](std::string& d, auto&) { d[entry_at(0, 0) + 4] = 0x06; },
     "logical unit 0's partition (the primary) is of type 0x06, not the 0x01 it was"},
    {"a logical drive of another type", "raw", [](std::string& d, auto& p) { d[entry_at(ebr(p, 5), 0) + 4] = 0x04; },
     "logical unit 5's partition (logical drive 5) is of type 0x04, not the 0x01 it was"},
    {"the extended partition of another type", "raw", [](std::string& d, auto&) { d[entry_at(0, 1) + 4] = 0x0F; },
     "the extended partition, holding logical units 1 to 7, is of type 0x0F, not the 0x05 it was"},
    {"a logical drive shrunk", "raw", [](std::string& d, auto& p) { put32l(d, entry_at(ebr(p, 2), 0) + 12, 272); },
     "logical unit 2's partition (logical drive 2) holds 272 blocks, not the 289 it held"},
    {"a primary partition added", "raw",
     [](std::string& d, auto&) {
       // Slots count from 0 here, while the message counts entries from 1, so slot 3 is its entry
       // 4.
       d[entry_at(0, 3) + 4] = 0x06;
       put32l(d, entry_at(0, 3) + 8, 3000);
       put32l(d, entry_at(0, 3) + 12, 40);
     },
     "an added partition: entry 4 of the master boot record holds one of type 0x06 from block 3000"},
    {"a logical drive added", "raw",
     [](std::string& d, auto& p) {
       // Slot 1 of an extended boot record links to the next one, and the link counts from the
       // start of the extended partition. That is block 340 here, so 2720 is reported as block
       // 3060.
       d[entry_at(ebr(p, 7), 1) + 4] = 0x05;
       put32l(d, entry_at(ebr(p, 7), 1) + 8, 2720);
     },
     "an added logical drive: the extended boot record of logical unit 7's partition (logical drive 7) links to "
     "another, at block 3060"},
    {"a logical drive removed", "raw", [](std::string& d, auto& p) { d.replace(entry_at(ebr(p, 6), 1), 16, 16, '\0'); },
     "the link to logical unit 7's partition (logical drive 7) is gone: its entry is empty"},
    {"no signature", "raw", [](std::string& d, auto&) { d[511] = 0; },
     "the master boot record at block 0 has no 55 AA signature"},
    {"a fixed VHD's checksum broken", "fixed", [](std::string& d, auto&) { d[d.size() - 512 + 67] ^= 1; },
     "the VHD footer's checksum is "},
    {"a fixed VHD's size changed", "fixed", [](std::string& d, auto&) { d[d.size() - 512 + 54] ^= 2; },
     "the VHD footer's checksum is "},
    {"a dynamic VHD's header checksum broken", "dynamic", [](std::string& d, auto&) { d[512 + 800] = 1; },
     "the VHD dynamic header's checksum is "},
    {"a dynamic VHD's block past the file", "dynamic", [](std::string& d, auto&) { put32b(d, 1536, 0x00100000); },
     "block 0 of the VHD's block table lies past the end of the file"},
    {"a dynamic VHD's block over its headers", "dynamic", [](std::string& d, auto&) { put32b(d, 1536, 1); },
     "block 0 of the VHD's block table lies over the VHD's headers"},
    {"a dynamic VHD's footer cut off", "dynamic", [](std::string& d, auto&) { d.resize(d.size() - 512); },
     "a VHD whose footer at its end is missing"},
};

TEST_F(DiskImportTest, RefusesWhatIsNotTheExportOfTheImageAndTouchesNothing) {
  const std::vector<std::string> own{dir / "d.img", dir / "d.img.json", dir / "d.img.trk"};
  std::vector<std::string> before;
  // The contents of the image's files are kept in memory, so that a refusal which altered a single
  // byte would show.
  for (auto& f : own) before.push_back(file_bytes(f));
  tool({"export", "@d.img", "--disk", "@raw"});
  tool({"export", "@d.img", "--disk", "@fixed", "--vhd"});
  tool({"export", "@d.img", "--disk", "@dynamic", "--vhd=dynamic"});
  const std::vector<Part> parts = partitions("raw");
  for (const Bad& b : kBad) {
    SCOPED_TRACE(b.what);
    // Each case starts from the unchanged export, so the edits of one case cannot cause the
    // refusal of the next.
    std::string d = file_bytes(dir / b.form);
    b.change(d, parts);
    write_file(dir / "pc", d);
    ToolRun r = run_tool(dir, {"import", "@d.img", "--disk", "@pc"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, testing::StartsWith("rivuzaz-disk: " + dir / "pc: "));
    EXPECT_THAT(r.err, HasSubstr(b.says));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // Compared after every case and not once at the end, so the trace names the case that changed
    // a file.
    for (size_t i = 0; i < own.size(); ++i) EXPECT_TRUE(file_bytes(own[i]) == before[i]) << own[i] << " changed";
  }
  // Nor is the image its own PC disk.
  ToolRun r = run_tool(dir, {"import", "@d.img", "--disk", "@d.img"});
  EXPECT_EQ(r.err, "rivuzaz-disk: " + dir / "d.img: is " + dir / "d.img, one of the disk image's own files\n");
  for (size_t i = 0; i < own.size(); ++i) EXPECT_TRUE(file_bytes(own[i]) == before[i]);
}

} // namespace
} // namespace rz::test
