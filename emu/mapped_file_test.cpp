// The image's bytes through a shared mapping: what goes in is in the file
// at once, memory stays flat, and whatever the mapping cannot reach (a
// file cut short by someone else, the file-size limit) is left to the
// file calls instead of ending the process.
#include "emu/mapped_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "emu/disk_defs.h"
#include "emu/disk_image.h"
#include "tests/support/pass_io.h"
#include "tests/support/session.h"

namespace rz::test {
namespace {

// A file of n bytes of zeros, open for reading and writing.
struct File {
  explicit File(size_t n) : path(dir / "f.bin") {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::ftruncate(fd, off_t(n)) != 0) std::abort();
  }
  ~File() { ::close(fd); }
  TempDir dir;
  std::string path;
  int fd = -1;
};

// The resident size of this process's mappings of `path`, in kB.
long resident_kb(const std::string& path) {
  std::ifstream smaps("/proc/self/smaps");
  long kb = 0;
  bool ours = false;
  for (std::string line; std::getline(smaps, line);) {
    if (line.find('-') != std::string::npos && line.find(' ') < line.size() && isxdigit(line[0]))
      ours = line.ends_with(path);
    long n = 0;
    if (ours && std::sscanf(line.c_str(), "Rss: %ld kB", &n) == 1) kb += n;
  }
  return kb;
}

TEST(MappedFile, WhatGoesThroughItIsInTheFileAndTheOtherWayRound) {
  File f(3 * MappedFile::kChunk);
  MappedFile m(posix_io(), f.fd, 3 * MappedFile::kChunk, true);
  ASSERT_TRUE(m.mapped());
  const std::vector<uint8_t> a(kSectorSize, 0x6C);
  // A sector across the boundary of two chunks.
  const size_t at = MappedFile::kChunk - 100;
  ASSERT_TRUE(m.write(at, a.data(), a.size()));
  std::vector<uint8_t> got(kSectorSize);
  ASSERT_EQ(::pread(f.fd, got.data(), got.size(), off_t(at)), ssize_t(got.size()));
  EXPECT_EQ(got, a);
  ASSERT_TRUE(m.fill(2 * MappedFile::kChunk, 0xE5, 8704));
  ASSERT_EQ(::pread(f.fd, got.data(), got.size(), off_t(2 * MappedFile::kChunk + 8192)), ssize_t(got.size()));
  EXPECT_EQ(got, std::vector<uint8_t>(kSectorSize, 0xE5));
  const std::vector<uint8_t> b(kSectorSize, 0x1B);
  ASSERT_EQ(::pwrite(f.fd, b.data(), b.size(), 4096), ssize_t(b.size()));
  ASSERT_TRUE(m.read(4096, got.data(), got.size()));
  EXPECT_EQ(got, b);
  // Nothing past the end, and no writing through a read-only mapping.
  EXPECT_FALSE(m.read(3 * MappedFile::kChunk - 10, got.data(), got.size()));
  MappedFile ro(posix_io(), f.fd, 3 * MappedFile::kChunk, false);
  EXPECT_TRUE(ro.read(4096, got.data(), got.size()));
  EXPECT_FALSE(ro.write(4096, a.data(), a.size()));
}

TEST(MappedFile, APassOverTheWholeFileKeepsOnlyAFewChunksResident) {
  const size_t size = (MappedFile::kResident + 4) * MappedFile::kChunk;
  File f(size);
  MappedFile m(posix_io(), f.fd, size, true);
  ASSERT_TRUE(m.mapped());
  const std::vector<uint8_t> a(kSectorSize, 0x36);
  for (size_t off = 0; off < size; off += kSectorSize) ASSERT_TRUE(m.write(off, a.data(), a.size()));
  std::vector<uint8_t> got(kSectorSize);
  for (size_t off = 0; off < size; off += kSectorSize) ASSERT_TRUE(m.read(off, got.data(), got.size()));
  // The resident chunks, and the large pages of the cache that reach past
  // the last of them.
  EXPECT_LE(resident_kb(f.path), long((MappedFile::kResident + 2) * MappedFile::kChunk / 1024));
  ASSERT_EQ(::pread(f.fd, got.data(), got.size(), off_t(size / 2)), ssize_t(got.size()));
  EXPECT_EQ(got, a); // dropped from the page tables, not from the file
}

// Two drives, or the cartridges of one: the few resident chunks are the
// process's, not each mapping's, so memory stays flat whatever the number
// of images a session works on.
TEST(MappedFile, PassesOverSeveralFilesKeepOnlyAFewChunksResidentInAll) {
  const size_t size = (MappedFile::kResident / 2 + 2) * MappedFile::kChunk;
  File f1(size), f2(size), f3(size);
  MappedFile m[] = {{posix_io(), f1.fd, size, true}, {posix_io(), f2.fd, size, true}, {posix_io(), f3.fd, size, true}};
  const std::vector<uint8_t> a(kSectorSize, 0x47);
  for (MappedFile& one : m)
    for (size_t off = 0; off < size; off += kSectorSize) ASSERT_TRUE(one.write(off, a.data(), a.size()));
  const long kb = resident_kb(f1.path) + resident_kb(f2.path) + resident_kb(f3.path);
  EXPECT_LE(kb, long((MappedFile::kResident + 2) * MappedFile::kChunk / 1024));
  // A mapping that goes leaves nothing of it behind: the others go on.
  MappedFile moved = std::move(m[0]);
  m[1] = MappedFile();
  std::vector<uint8_t> got(kSectorSize);
  for (size_t off = 0; off < size; off += MappedFile::kChunk / 2) {
    ASSERT_TRUE(moved.read(off, got.data(), got.size()));
    ASSERT_TRUE(m[2].read(off, got.data(), got.size()));
    EXPECT_EQ(got, a);
  }
}

// Another process cuts the image short while the session runs: an access
// there would be SIGBUS. The image reads it by the file calls instead and
// reports the file shorter than it was; the part still there reads.
TEST(MappedFile, AnImageCutShortUnderTheSessionIsAFailureNotACrash) {
  TempDir dir;
  const std::string path = dir / "d.img";
  make_image(path, 8, 4);
  std::string error;
  auto img = DiskImage::open(path, DiskImage::Access::read_write, posix_io(), &error);
  ASSERT_TRUE(img) << error;
  std::vector<uint8_t> buf(kSectorSize, 0x5A);
  ASSERT_EQ(img->write_sector(7, 3, 16, buf.data()), 0);
  ASSERT_EQ(::truncate(path.c_str(), off_t(4 * 4 * kTrackBytes)), 0); // cylinders 4 to 7 gone
  EXPECT_EQ(img->read_sector(7, 3, 16, buf.data()), -1);
  EXPECT_EQ(img->write_sector(6, 0, 0, buf.data()), 0); // by pwrite, which grows the file again
  EXPECT_EQ(img->read_sector(1, 0, 0, buf.data()), 0);
}

// The real file system, mapped, counting the pwrite calls on the image's
// data.
class CountingIo final : public PassIo {
 public:
  int open(const char* p, int f, mode_t m) override {
    const int fd = PassIo::open(p, f, m);
    if (fd >= 0 && std::string(p).ends_with(".img")) data_fd = fd;
    return fd;
  }
  ssize_t pwrite(int fd, const void* b, size_t n, off_t o) override {
    if (fd == data_fd) writes.push_back(o);
    return PassIo::pwrite(fd, b, n, o);
  }
  void* map(int fd, size_t n, bool w) override { return posix_io().map(fd, n, w); }
  void unmap(void* at, size_t n) override { posix_io().unmap(at, n); }
  int data_fd = -1;
  std::vector<off_t> writes; // offsets of the pwrite calls on the data
};

// A kill can cut a copy into the mapping in two, but not a pwrite of one
// sector: block 0, where the disk's table lives, goes by pwrite whether a
// sector write or a format puts it there; every other sector write through
// the mapping (a format elsewhere may go by pwrite, a whole track, where
// the page cache holds the file in small pages).
TEST(MappedFile, BlockZeroIsWrittenByTheFileCallAndNoOtherSector) {
  TempDir dir;
  const std::string path = dir / "d.img";
  make_image(path, 4, 2);
  CountingIo io;
  std::string error;
  auto img = DiskImage::open(path, DiskImage::Access::read_write, io, &error);
  ASSERT_TRUE(img) << error;
  const std::vector<uint8_t> buf(kSectorSize, 0x5A);
  TrackFormat t;
  t.formatted = true;
  for (int k = 0; k < kSectorsPerTrack; ++k) t.ids[size_t(k)].sec = uint8_t(k);
  ASSERT_EQ(img->format_track(0, 0, t), 0);
  ASSERT_EQ(img->format_track(0, 1, t), 0);
  ASSERT_EQ(img->write_sector(0, 0, 0, buf.data()), 0);
  ASSERT_EQ(img->write_sector(0, 0, 1, buf.data()), 0);
  ASSERT_EQ(img->write_sector(3, 1, 16, buf.data()), 0);
  std::vector<off_t> others;
  for (off_t at : io.writes)
    if (at != 0) others.push_back(at);
  EXPECT_EQ(io.writes.size() - others.size(), 2u);
  EXPECT_TRUE(others.empty() || others == std::vector<off_t>{off_t(kTrackBytes)});
  EXPECT_EQ(read_block(path, 0), buf);
  EXPECT_EQ(read_block(path, 3 * 2 * 17 + 17 + 16), buf);
}

// SIGBUS sent by another process is no fault of a copy: it does what it
// would do without the image's guard (here, with no handler before it,
// end the process), rather than pass unseen.
TEST(MappedFileDeathTest, ASentSigbusIsNotTakenForAFault) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own handler takes SIGBUS";
#endif
  TempDir dir;
  const std::string path = dir / "d.img";
  make_image(path, 2, 2);
  EXPECT_EXIT(
      {
        std::string error;
        auto img = DiskImage::open(path, DiskImage::Access::read_write, posix_io(), &error);
        if (!img) std::_Exit(2);
        std::vector<uint8_t> buf(kSectorSize);
        if (img->read_sector(1, 1, 3, buf.data()) != 0) std::_Exit(3);
        ::kill(::getpid(), SIGBUS);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGBUS), "");
}

// Under a file-size limit nothing is written through the mapping past
// it: such a write goes to the file calls, which refuse it (EFBIG).
TEST(MappedFile, NothingPassesTheFileSizeLimit) {
  TempDir dir;
  const std::string path = dir / "d.img";
  make_image(path, 8, 4);
  struct rlimit was {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
  struct rlimit low = was;
  low.rlim_cur = 2 * 4 * kTrackBytes + 1000; // inside cylinder 2, head 0
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
  std::string error;
  auto img = DiskImage::open(path, DiskImage::Access::read_write, posix_io(), &error);
  std::vector<uint8_t> buf(kSectorSize, 0x5A);
  const int below = img ? img->write_sector(1, 3, 16, buf.data()) : -2;
  const int across = img ? img->write_sector(2, 0, 1, buf.data()) : -2;
  const int past = img ? img->format_track(5, 0, TrackFormat{}) : -2;
  ::setrlimit(RLIMIT_FSIZE, &was);
  ASSERT_TRUE(img) << error;
  EXPECT_EQ(below, 0);
  EXPECT_EQ(across, EFBIG);
  EXPECT_EQ(past, EFBIG);
}

} // namespace
} // namespace rz::test
