// A surface check's failure reports through the program's own console,
// which holds each report and may gather them: whether standard output
// and error reach one place (a pipe, a file) or two, nothing is lost,
// and in one place each report reads in order.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/child.h"
#include "tests/support/session.h"

namespace rz::test {
namespace {

constexpr const char* kCnf = "REPORTS 20x2:19:20:19:1:0:1\n-1:0:16\n0\n";
constexpr const char* kInput = "\n\n\n1\n\n\nCLEARAST\nFORMAT ALL\nYES\nRDCHK ALL\nEXIT\n";

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(Reports, NothingLostInTwoPlacesAndInOrderInOne) {
  struct Bad {
    int cyl, head, sector;
  };
  const Bad bad[] = {{2, 0, 3}, {2, 0, 4}, {7, 1, 16}, {19, 1, 0}};
  TempDir dir;
  write_file(dir / "RIVUZAZ.CNF", kCnf);
  write_file(dir / "in.txt", kInput);
  for (const char* name : {"two.img", "one.img", "file.img"}) {
    make_image(dir / name, 20, 2);
    for (const Bad& b : bad) add_defect(dir / name, b.cyl, b.head, b.sector, DefectKind::uncorrectable);
  }
  const std::string prog = std::string(kBinaryDir) + "/rivuzaz";
  const ChildResult two = run_shell("exec " + prog + " --disk0 two.img < in.txt", dir.path());
  const ChildResult one = run_shell("exec " + prog + " --disk0 one.img < in.txt 2>&1", dir.path());
  const ChildResult file = run_shell("exec " + prog + " --disk0 file.img < in.txt > all.txt 2>&1", dir.path());
  ASSERT_TRUE(two.exited && two.status == 0) << two.describe() << two.err;
  ASSERT_TRUE(one.exited && one.status == 0) << one.describe();
  ASSERT_TRUE(file.exited && file.status == 0) << file.describe();
  EXPECT_EQ(one.out, slurp(dir / "all.txt"));
  EXPECT_EQ(one.out.size(), two.out.size() + two.err.size());
  for (const Bad& b : bad) {
    const std::string line = "Bad sector at Cyl " + std::to_string(b.cyl) + ", Head " + std::to_string(b.head) +
                             ", Sector " + std::to_string(b.sector) + ": appended to AST\n";
    const std::string report = "\aUncorrectable data error\nhpdat\thperr";
    SCOPED_TRACE(line);
    EXPECT_NE(two.out.find(line), std::string::npos);
    EXPECT_NE(one.out.find(line + report), std::string::npos);
  }
  size_t reports = 0;
  for (size_t at = 0; (at = two.err.find("Uncorrectable data error", at)) != std::string::npos; ++at) ++reports;
  EXPECT_EQ(reports, std::size(bad));
}

} // namespace
} // namespace rz::test
