// The order in which a save reaches stable storage, for a power loss,
// which keeps only what was flushed: the kept copy before anything it
// protects is overwritten, the moved alternates before the record that
// names them, and the record before the copy is dropped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/pass_io.h"
#include "tests/support/session.h"

namespace rz::test {
namespace {

constexpr const char* kSetup = "\n\n\n1\n\n\n";
constexpr const char* kCnf = "SMALL 30x4:29:15:29:3:5:2\n30:0:1\n30:1:2\n-1:0:4\n0\n";

// Records the writes and flushes of the image (by block) and of its track
// file, the kept copy's home.
class OrderIo : public PassIo {
 public:
  int open(const char* p, int f, mode_t m) override {
    const int fd = PassIo::open(p, f, m);
    const std::string path(p);
    if (fd >= 0) names[fd] = path.ends_with(".img") ? "img" : path.ends_with(".trk") ? "trk" : "";
    return fd;
  }
  ssize_t pwrite(int fd, const void* b, size_t n, off_t o) override {
    if (names[fd] == "img") events.push_back("W" + std::to_string(o / 512));
    if (names[fd] == "trk") events.push_back("Wtrk");
    return PassIo::pwrite(fd, b, n, o);
  }
  int fsync(int fd) override {
    if (!names[fd].empty()) events.push_back("S" + names[fd]);
    return PassIo::fsync(fd);
  }
  std::map<int, std::string> names;
  std::vector<std::string> events;
};

int run(const std::string& img, const std::string& commands, FileIo* io = nullptr) {
  Session s(kSetup + commands);
  write_file(s.dir / "RIVUZAZ.CNF", kCnf);
  s.opt.disk0 = {img};
  s.opt.io = io;
  return s.run();
}

TEST(PowerOrder, TheSaveFlushesTheCopyTheAlternatesAndTheRecordInThatOrder) {
  TempDir dir;
  const std::string img = dir / "disk.img";
  make_image(img, 30, 4);
  ASSERT_EQ(run(img, "FORMAT ALL\nYES\nCLEARAST\nBADSECTOR 20 0 3\nBADSECTOR 25 1 3\nEXIT\n"), 0);
  // Listed in front of both: their alternates move up a block each.
  OrderIo io;
  ASSERT_EQ(run(img, "BADSECTOR 10 0 3\nEXIT\n", &io), 0);
  const std::vector<std::string>& e = io.events;
  // From the kept copy of the alternates (the last copy before the record)
  // to the end.
  const auto rec = std::find(e.rbegin(), e.rend(), "W0").base() - 1;
  ASSERT_NE(rec, e.end() + 0) << testing::PrintToString(e);
  auto put = std::find(std::make_reverse_iterator(rec), e.rend(), "Wtrk").base() - 1;
  // A flush of the disk takes the image and the track file; the copy is
  // dropped by clearing its slot in the track file (the marking of the
  // listed tracks follows).
  ASSERT_GE(e.end() - put, 14) << testing::PrintToString(e);
  const std::vector<std::string> save(put, put + 14);
  EXPECT_THAT(save, testing::ElementsAre("Wtrk", "Strk",                 // the copy kept
                                         "W1", "W2", "W3", "Simg", "Strk", // the alternates moved, flushed
                                         "W0", "Simg", "Strk",             // the record, flushed
                                         "Simg", "Strk", "Wtrk", "Strk"))  // the copy dropped
      << testing::PrintToString(e);
}

} // namespace
} // namespace rz::test
