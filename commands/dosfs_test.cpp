// A fresh disk taken through the whole preparation by the program, then
// its volumes checked with today's FAT tools (mtools, fsck.fat), which
// read the raw image.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sys/wait.h>

#include "tests/support/fat_tools.h"
#include "tests/support/session.h"

namespace rz::test {
namespace {

using ::testing::HasSubstr;

// Runs a shell command; its exit status, with stdout and stderr in *out.
int sh(const std::string& cmd, std::string* out) {
  out->clear();
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[512];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out->append(buf, n);
  int st = pclose(p);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The "Free bytes" figures of a DISPLAY, in unit order.
std::vector<std::string> freebytes(const std::string& text) {
  std::vector<std::string> v;
  std::regex re("\tFree bytes:\t\t\t([0-9]+)\n");
  for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) v.push_back((*it)[1]);
  return v;
}

std::string digits(const std::string& s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

struct Volume {
  int64_t first; // block of the boot record
  int64_t blocks;
  const char* label;
};

// mdir shows the label and the free space; a file goes in and comes out
// intact; fsck.fat finds nothing to repair but the label, which the boot
// record does not carry.
void check_volume(const std::string& dir, const std::string& img, const Volume& v, const std::string& free) {
  std::string at = img + "@@" + std::to_string(v.first * 512);
  std::string out;
  ASSERT_EQ(sh("mdir -i " + at + " ::", &out), 0) << out;
  EXPECT_THAT(out, HasSubstr(std::string("Volume in drive : is ") + v.label));
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex("([0-9 ]+) bytes free"))) << out;
  EXPECT_EQ(digits(m[1]), free) << out;

  std::string in = dir + "/in.txt", back = dir + "/back.txt";
  std::string data;
  for (int i = 0; i < 3000; ++i) data += "line " + std::to_string(i) + "\n";
  write_file(in, data);
  ASSERT_EQ(sh("mcopy -i " + at + " " + in + " ::/TEST.TXT", &out), 0) << out;
  ASSERT_EQ(sh("mcopy -n -i " + at + " ::/TEST.TXT " + back, &out), 0) << out;
  std::ifstream f(back, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, data);

  std::string vol = dir + "/vol.img";
  ASSERT_EQ(sh("dd if=" + img + " of=" + vol + " bs=512 skip=" + std::to_string(v.first) +
                   " count=" + std::to_string(v.blocks) + " status=none",
               &out),
            0)
      << out;
  // Exit status 1 is accepted when the label is the only finding.
  EXPECT_EQ(fsck_findings(vol), "");
}

TEST(Preparation, AFreshDiskBecomesTwoVolumesTheToolsAccept) {
  Session s("\n\ncmd_disks.cnf\n2\n\n\n"
            "DISPLAY\nCLEARAST\nFORMAT ALL\nYES\nRDCHK ALL\nWRTCHK 1\nYES\n"
            "INIT ALL\nYES\nfirst vol\n\nDISPLAY\nEXIT\n");
  // TWO UNIT 40x4: unit 0 from (0,1), 60 tracks; unit 1 from (15,1), 99.
  std::string img = s.image("disk.img", 40, 4);
  copy_source_file("commands/testdata/cmd_disks.cnf", s.dir / "cmd_disks.cnf");
  add_defect(img, 3, 2, 5, DefectKind::uncorrectable); // data areas only
  add_defect(img, 20, 0, 3, DefectKind::correctable);
  add_defect(img, 25, 1, 8, DefectKind::no_id);
  add_defect(img, 30, 3, 16, DefectKind::no_dam);
  ASSERT_EQ(s.run(), 0) << s.err();
  s.close();

  const std::string& out = s.out();
  size_t first = out.find("** Drive parameters **");
  size_t last = out.rfind("** Drive parameters **");
  ASSERT_NE(first, last);
  EXPECT_THAT(out.substr(first, last - first), HasSubstr("\n\nAST is not valid\n"));
  EXPECT_THAT(out.substr(last), HasSubstr("Alternate Sector Table:\n\nEntry\tCyl\tHead\tSector\n"
                                          "-----\t---\t----\t------\n"
                                          "1\t3\t2\t5\n2\t20\t0\t3\n3\t25\t1\t8\n4\t30\t3\t16\n"));
  EXPECT_THAT(out, HasSubstr("Marking sectors found in AST\n"));
  EXPECT_THAT(s.err(), HasSubstr("\aCorrectable data error\n"));
  EXPECT_THAT(s.err(), testing::Not(HasSubstr("Aborting")));

  // The listed sectors carry the bad-block flag in their tracks.
  for (auto [c, h, sec] : {std::tuple{3, 2, 5}, {20, 0, 3}, {25, 1, 8}, {30, 3, 16}}) {
    TrackFormat t = track_of(img, c, h);
    EXPECT_EQ(t.ids[t.slot_of(sec)].flag, kIdBad) << c << "/" << h << "/" << sec;
  }

  std::vector<std::string> free = freebytes(out.substr(last));
  ASSERT_EQ(free.size(), 2u);
  check_volume(s.dir.path(), img, {17, 1020, "first vol  "}, free[0]);
  check_volume(s.dir.path(), img, {61 * 17, 1683, "NO_NAME    "}, free[1]);

  // The next session reads the table back and checks in silence: the
  // flagged sectors fail with bad-block errors, but they are listed.
  Session again("\n\ncmd_disks.cnf\n2\n\n\nRDCHK ALL\nDISPLAY\nEXIT\n");
  again.opt.disk0 = {img};
  copy_source_file("commands/testdata/cmd_disks.cnf", again.dir / "cmd_disks.cnf");
  ASSERT_EQ(again.run(), 0) << again.err();
  EXPECT_EQ(again.err(), "");
  EXPECT_THAT(again.out(), testing::Not(HasSubstr("Bad sector at")));
  EXPECT_THAT(again.out(), HasSubstr("\n4\t30\t3\t16\n"));
}

} // namespace
} // namespace rz::test
