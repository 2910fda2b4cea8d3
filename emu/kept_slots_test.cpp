// The kept copies' slots in a track file: a copy replaces the one before
// it whole or not at all, wherever a writer dies, and a cleared copy
// never comes back.
#include "emu/kept_slots.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "formats/track_record.h"
#include "tests/support/pass_io.h"
#include "tests/support/session.h"

namespace rz::test {
namespace {

using Bytes = std::vector<uint8_t>;

const Geometry kGeo{20, 4};

Bytes copy_of(int seed, size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed * 13 + i * 7);
  return b;
}

// Dies (throws) at its n-th write or flush, a write then landing in part.
struct Dying {};
class DyingIo : public PassIo {
 public:
  explicit DyingIo(int n) : left_(n) {}
  ssize_t pwrite(int fd, const void* b, size_t n, off_t o) override {
    if (--left_ == 0) {
      PassIo::pwrite(fd, b, n / 2, o);
      throw Dying{};
    }
    return PassIo::pwrite(fd, b, n, o);
  }
  int fsync(int fd) override {
    if (--left_ == 0) throw Dying{};
    return PassIo::fsync(fd);
  }
  int ftruncate(int fd, off_t n) override {
    if (--left_ == 0) throw Dying{};
    return PassIo::ftruncate(fd, n);
  }

 private:
  int left_;
};

struct TrackFile {
  TrackFile() {
    path = dir / "t.trk";
    write_file(path, std::string(size_t(track_file_size(kGeo)), '\0'));
    fd = ::open(path.c_str(), O_RDWR);
  }
  ~TrackFile() { ::close(fd); }
  // 1 with the current copy, 0 none.
  int get(Bytes* b) {
    int err = 0;
    const int got = kept_get(posix_io(), fd, kGeo, b, &err);
    EXPECT_EQ(err, 0);
    return got;
  }
  TempDir dir;
  std::string path;
  int fd = -1;
};

TEST(KeptSlots, ACopyReplacesTheOneBeforeItAndClearingLeavesNone) {
  TrackFile t;
  Bytes got;
  EXPECT_EQ(t.get(&got), 0) << "a track file ending at its records keeps nothing";
  for (int seed = 1; seed <= 3; ++seed) {
    ASSERT_EQ(kept_put(posix_io(), t.fd, kGeo, copy_of(seed, 9000 + seed)), 0);
    ASSERT_EQ(t.get(&got), 1);
    EXPECT_EQ(got, copy_of(seed, 9000 + seed));
  }
  EXPECT_EQ(kept_clear(posix_io(), t.fd, kGeo), 0);
  EXPECT_EQ(t.get(&got), 0);
  EXPECT_EQ(kept_put(posix_io(), t.fd, kGeo, Bytes(kKeptMaxCopy + 1)), EFBIG);
  EXPECT_EQ(t.get(&got), 0);
}

// Killed at every write and flush of a replacement and of a clear: the
// copy is the old one or the new one, whole; a clear, once begun, never
// brings an older copy back.
TEST(KeptSlots, ADeathAtAnyStepLeavesTheOldCopyOrTheNewOne) {
  for (int n = 1; n < 10; ++n) {
    SCOPED_TRACE("dies at step " + std::to_string(n));
    TrackFile t;
    ASSERT_EQ(kept_put(posix_io(), t.fd, kGeo, copy_of(1, 5000)), 0);
    ASSERT_EQ(kept_put(posix_io(), t.fd, kGeo, copy_of(2, 7000)), 0);
    DyingIo dying(n);
    bool died = false;
    try {
      kept_put(dying, t.fd, kGeo, copy_of(3, 6000));
    } catch (const Dying&) {
      died = true;
    }
    Bytes got;
    ASSERT_EQ(t.get(&got), 1);
    EXPECT_TRUE(got == copy_of(2, 7000) || got == copy_of(3, 6000));
    if (!died) {
      EXPECT_EQ(got, copy_of(3, 6000));
    }

    DyingIo clearing(n);
    try {
      kept_clear(clearing, t.fd, kGeo);
    } catch (const Dying&) {
    }
    const Bytes current = got;
    if (t.get(&got) == 1) {
      EXPECT_EQ(got, current) << "an older copy came back";
    }
  }
}

} // namespace
} // namespace rz::test
