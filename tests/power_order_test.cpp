// The order in which a save reaches stable storage, for a power loss,
// which keeps only what was flushed: the kept copy before anything it
// protects is overwritten, the moved alternates before the record that
// names them, the record (or a marked track) before the copy is dropped,
// and the drop before anything else changes the disk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/kept_slot.h"
#include "formats/track_record.h"
#include "tests/support/pass_io.h"
#include "tests/support/session.h"

namespace rz::test {
namespace {

constexpr const char* kSetup = "\n\n\n1\n\n\n";
constexpr const char* kCnf = "SMALL 30x4:29:15:29:3:5:2\n30:0:1\n30:1:2\n-1:0:4\n0\n";

// Records the writes and flushes of the image (by block) and of its track
// file, the kept copy's home: there Ktrk keeps a copy, Ctrk clears one and
// Rtrk writes a track's record. A flush of a part of the image counts as
// one of the image, and `missed` lists each image block written that the
// next flush of a part left out. With fail_clear_after_record, the first
// clearing after a track record fails, leaving that track's copy kept.
class OrderIo : public PassIo {
 public:
  int open(const char* p, int f, mode_t m) override {
    const int fd = PassIo::open(p, f, m);
    const std::string path(p);
    if (fd >= 0) names[fd] = path.ends_with(".img") ? "img" : path.ends_with(".trk") ? "trk" : "";
    return fd;
  }
  ssize_t pwrite(int fd, const void* b, size_t n, off_t o) override {
    if (names[fd] == "img") {
      events.push_back("W" + std::to_string(o / 512));
      for (off_t b = o / 512; b * 512 < o + off_t(n); ++b) written.insert(b);
    }
    if (names[fd] == "trk") {
      const char* what = n == kKeptSlotHead ? "Ctrk" : n == size_t(kTrackRecordSize) ? "Rtrk" : "Ktrk";
      events.push_back(what);
      armed |= fail_clear_after_record && events.back() == "Rtrk";
      if (armed && events.back() == "Ctrk") {
        armed = fail_clear_after_record = false;
        errno = EIO;
        return -1;
      }
    }
    return PassIo::pwrite(fd, b, n, o);
  }
  int fsync(int fd) override {
    if (!names[fd].empty()) events.push_back("S" + names[fd]);
    if (names[fd] == "img") written.clear();
    return PassIo::fsync(fd);
  }
  int fdatasync_range(int fd, off_t o, size_t n) override {
    if (names[fd] == "img") {
      for (off_t b : written)
        if (b * 512 < o || b * 512 >= o + off_t(n)) missed.push_back(b);
      written.clear();
    }
    return PassIo::fdatasync_range(fd, o, n); // recorded as a whole flush
  }
  std::map<int, std::string> names;
  std::vector<std::string> events;
  std::set<off_t> written; // image blocks since its last flush
  std::vector<off_t> missed;
  bool fail_clear_after_record = false;

 private:
  bool armed = false;
};

// The first of the orders above that the events break, or empty: each
// copy kept is flushed before the image or a track record is written; a
// copy is cleared only with every image write and track record before it
// flushed; after a clearing only another copy may be written until the
// track file is flushed, and the last clearing is flushed too.
std::string broken_order(const std::vector<std::string>& e) {
  bool copy_unflushed = false, img_unflushed = false, rec_unflushed = false, clear_unflushed = false;
  for (size_t i = 0; i < e.size(); ++i) {
    const std::string& x = e[i];
    const std::string at = " (event " + std::to_string(i) + ")";
    const bool img_write = x[0] == 'W';
    if ((img_write || x == "Rtrk") && copy_unflushed) return "overwritten before the copy is flushed" + at;
    if ((img_write || x == "Rtrk") && clear_unflushed) return "written before the clearing is flushed" + at;
    if (x == "Ctrk" && (img_unflushed || rec_unflushed)) return "cleared before what it kept is flushed" + at;
    if (x == "Simg") img_unflushed = false;
    if (x == "Strk") copy_unflushed = rec_unflushed = clear_unflushed = false;
    img_unflushed |= img_write;
    rec_unflushed |= x == "Rtrk";
    copy_unflushed |= x == "Ktrk";
    clear_unflushed |= x == "Ctrk";
  }
  return clear_unflushed ? "the last clearing is never flushed" : "";
}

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
  auto put = std::find(std::make_reverse_iterator(rec), e.rend(), "Ktrk").base() - 1;
  // A flush of the disk takes only the files written since their last
  // one; the copy is dropped by clearing its slot in the track file (the
  // marking of the listed tracks follows).
  ASSERT_GE(e.end() - put, 10) << testing::PrintToString(e);
  const std::vector<std::string> save(put, put + 10);
  EXPECT_THAT(save, testing::ElementsAre("Ktrk", "Strk",         // the copy kept
                                         "W1", "W2", "W3", "Simg", // the alternates moved, flushed
                                         "W0", "Simg",             // the record, flushed
                                         "Ctrk", "Strk"))          // the copy dropped
      << testing::PrintToString(e);
  EXPECT_EQ(broken_order(e), "") << testing::PrintToString(e);
  EXPECT_THAT(io.missed, testing::IsEmpty());
}

// Three tracks marked one after the other, each with its own copy; the
// drop of one is made to last by the next one's keep, the last one's at
// the end.
TEST(PowerOrder, EachMarkedTrackLastsBeforeItsCopyGoesAndEveryDropLastsBeforeTheNextWrite) {
  TempDir dir;
  const std::string img = dir / "disk.img";
  make_image(img, 30, 4);
  ASSERT_EQ(run(img, "FORMAT ALL\nYES\nCLEARAST\nEXIT\n"), 0);
  OrderIo io;
  ASSERT_EQ(run(img, "BADSECTOR 10 0 3\nBADSECTOR 20 1 3\nBADSECTOR 25 2 3\nEXIT\n", &io), 0);
  EXPECT_EQ(std::count(io.events.begin(), io.events.end(), "Rtrk"), 3) << testing::PrintToString(io.events);
  EXPECT_EQ(broken_order(io.events), "") << testing::PrintToString(io.events);
  EXPECT_THAT(io.missed, testing::IsEmpty());
}

// A track written back whose copy could not be cleared: the next session
// finds the copy matching the disk and drops it, and flushes first what
// the session before may have left unflushed, though it wrote nothing
// itself.
TEST(PowerOrder, ACopyLeftBehindIsDroppedOnlyAfterTheImageIsFlushed) {
  TempDir dir;
  const std::string img = dir / "disk.img";
  make_image(img, 30, 4);
  ASSERT_EQ(run(img, "FORMAT ALL\nYES\nCLEARAST\nEXIT\n"), 0);
  OrderIo failing;
  failing.fail_clear_after_record = true;
  run(img, "BADSECTOR 10 0 3\nEXIT\n", &failing);
  ASSERT_FALSE(failing.fail_clear_after_record) << testing::PrintToString(failing.events);
  ASSERT_TRUE(kept_copy(img));
  OrderIo io;
  ASSERT_EQ(run(img, "EXIT\n", &io), 0);
  EXPECT_FALSE(kept_copy(img));
  ASSERT_GE(io.events.size(), 4u);
  EXPECT_THAT(std::vector<std::string>(io.events.begin(), io.events.begin() + 4),
              testing::ElementsAre("Simg", "Strk", "Ctrk", "Strk"))
      << testing::PrintToString(io.events);
  EXPECT_EQ(broken_order(io.events), "") << testing::PrintToString(io.events);
}

} // namespace
} // namespace rz::test
