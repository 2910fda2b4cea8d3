// Every reader of a disk that something kept waits to be put back on
// refuses it, wherever the copy is, and nothing that is not a kept copy
// blocks it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/prepared_disk.h"
#include "tests/support/tool_run.h"

namespace rz::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Runs each reader against each kind of planted file. A waiting copy must give status 1 and a
// message naming the file that holds it; anything else must leave the reader working with status
// 0.
TEST(KeptReaders, RefuseWhileACopyWaitsAndGoOnPastWhatIsNotOne) {
  const std::vector<std::vector<std::string>> readers = {
      {"show", "@d.img"},
      {"show", "@d.img", "--json"},
      {"map", "@d.img", "@d.png", "--force"},
      {"export", "@d.img", "--unit", "0", "@u1.vol", "--force"},
      {"export", "@d.img", "--disk", "@pc.img", "--force"},
      {"export", "@d.img", "--disk", "@pc.vhd", "--vhd", "--force"},
      {"import", "@d.img", "--unit", "0", "@u0.vol"},
  };
  // One thing to plant next to the image: plant gets the image's path, waits says whether readers
  // must refuse, and where is the suffix added to that path in the expected message, unused when
  // waits is false.
  struct Kept {
    const char* name;
    std::function<void(const std::string&)> plant;
    bool waits;
    std::string where; // the file named in the refusal
  };
  // The last three occupy the name IMAGE.keep without being a kept copy: a folder, a file of 2 MiB
  // (2 << 20 bytes), and a short text.
  const Kept kinds[] = {
      {"a copy in the track file", [](const std::string& i) { plant_kept_copy(i, false); }, true, ".trk"},
      {"a copy beside the image", [](const std::string& i) { plant_kept_copy(i, true); }, true, ".keep"},
      {"a folder at IMAGE.keep", [](const std::string& i) { fs::create_directory(i + ".keep"); }, false, ""},
      {"a big file at IMAGE.keep", [](const std::string& i) { write_file(i + ".keep", std::string(2 << 20, 'x')); },
       false, ""},
      {"junk at IMAGE.keep", [](const std::string& i) { write_file(i + ".keep", "RZKP junk"); }, false, ""},
  };
  for (const Kept& k : kinds) {
    SCOPED_TRACE(k.name);
    // A new folder for each kind, so that nothing planted for one is still there for the next.
    TempDir dir;
    const std::string img = prepared_disk(dir / "d.img", {});
    // Makes the volume that the import row reads. It has to run before the planting, since a
    // waiting copy would have this export refused too.
    ASSERT_EQ(run_tool(dir, {"export", "@d.img", "--unit", "0", "@u0.vol"}).status, 0);
    k.plant(img);
    for (const auto& words : readers) {
      SCOPED_TRACE(testing::PrintToString(words));
      ToolRun r = run_tool(dir, words);
      if (k.waits) {
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(r.err, HasSubstr(img + k.where +
                                     ": holds an interrupted change of the disk; start rivuzaz on it to put that "
                                     "back first"));
      } else {
        EXPECT_EQ(r.status, 0) << r.err;
      }
    }
  }
}

} // namespace
} // namespace rz::test
