// What the image tool's outputs (export --unit, export --disk with and
// without --vhd, map) may be written over: never a FIFO, device, socket or
// folder, never one of the disk image's own files, --force or not.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "tests/support/prepared_disk.h"
#include "tests/support/session.h"
#include "tests/support/shell.h"
#include "tests/support/special_files.h"
#include "tests/support/tool_run.h"

namespace rz::test {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// One prepared disk, and each output command with OUT in its place.
class Outputs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    prepared_disk(*dir_ / "d.img");
  }
  static void TearDownTestSuite() { dir_.reset(); }

  static std::vector<std::vector<std::string>> commands(const std::string& out) {
    return {{"export", "@d.img", "--unit", "0", out},
            {"export", "@d.img", "--disk", out},
            {"export", "@d.img", "--disk", out, "--vhd"},
            {"map", "@d.img", out}};
  }
  static std::string shown(const std::vector<std::string>& words) {
    std::string s;
    for (const std::string& w : words) s += w + " ";
    return s;
  }

  const TempDir& dir = *dir_;

 private:
  static inline std::unique_ptr<TempDir> dir_;
};

TEST_F(Outputs, EachCommandWritesAFreshOut) {
  for (auto words : commands("@fresh.out")) {
    SCOPED_TRACE(shown(words));
    ToolRun r = run_tool(dir, words);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(file_type(dir / "fresh.out"), mode_t(S_IFREG));
    fs::remove(dir / "fresh.out");
  }
}

TEST_F(Outputs, RefuseWhatIsNotARegularFileAndLeaveIt) {
  int n = 0;
  for (const SpecialFile& kind : special_files())
    for (const bool force : {false, true})
      for (size_t c = 0; c < commands("").size(); ++c, ++n) {
        const std::string name = "odd" + std::to_string(n), out = dir / name;
        kind.make(out);
        std::vector<std::string> words = commands("@" + name)[c];
        if (force) words.push_back("--force");
        SCOPED_TRACE(kind.name + ": " + shown(words));
        const mode_t before = file_type(out);
        const std::set<std::string> names = names_in(dir.path());
        ToolRun r = run_tool(dir, words);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "rivuzaz-disk: " + out + ": " + kind.says + ", not a regular file\n");
        EXPECT_EQ(file_type(out), before);
        EXPECT_EQ(names_in(dir.path()), names);
      }
}

// Named directly, through a link or a second name, or by a path that
// comes back to the image's folder; the kept copy beside the image before
// there is one too, for a file there would be taken for it.
TEST_F(Outputs, NeverOneOfTheImagesOwnFiles) {
  fs::create_directory(dir / "sub");
  fs::create_symlink(dir / "d.img", dir / "link.img");
  fs::create_hard_link(dir / "d.img.json", dir / "second.json");
  const std::string image = file_bytes(dir / "d.img"), trk = file_bytes(dir / "d.img.trk");
  for (const char* target : {"d.img", "d.img.json", "d.img.trk", "d.img.keep", "link.img", "second.json",
                             "sub/../d.img.keep", "./d.img.trk"})
    for (const bool force : {false, true})
      for (auto words : commands("@" + std::string(target))) {
        if (force) words.push_back("--force");
        SCOPED_TRACE(shown(words));
        const std::set<std::string> names = names_in(dir.path());
        ToolRun r = run_tool(dir, words);
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(r.err, HasSubstr(dir / target + ": is "));
        EXPECT_THAT(r.err, EndsWith(", one of the disk image's own files\n"));
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
        EXPECT_EQ(names_in(dir.path()), names);
      }
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "d.img.keep")));
  EXPECT_TRUE(file_bytes(dir / "d.img") == image);
  EXPECT_TRUE(file_bytes(dir / "d.img.trk") == trk);
  EXPECT_TRUE(fs::is_symlink(dir / "link.img"));
}

} // namespace
} // namespace rz::test
