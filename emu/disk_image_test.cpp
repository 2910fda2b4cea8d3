// Disk images on the host: what survives a reopen, what a damaged or
// mismatched set of files gives, locking, and failures of the host files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

#include "emu/ack_log.h"
#include "emu/disk_image.h"
#include "tests/support/ack_log_check.h"
#include "tests/support/chip_rig.h"
#include "tests/support/pass_io.h"
#include "tests/support/session.h"

namespace rz::test {
namespace {

namespace fs = std::filesystem;
constexpr uint8_t OK = Controller::kStReady | Controller::kStSc;

std::vector<uint8_t> pattern(uint8_t seed) {
  std::vector<uint8_t> d(kSectorSize);
  for (int i = 0; i < kSectorSize; ++i) d[size_t(i)] = uint8_t(seed ^ i);
  return d;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Image, FormatsAndSectorsSurviveAReopen) {
  TempDir dir;
  std::string path = dir / "d.img";
  make_image(path, 5, 3);
  auto ids = interleaved(5);
  ids[4].flag = kIdBad;
  {
    ChipRig rig({path});
    ASSERT_EQ(rig.format(4, 2, ids), OK);
    ASSERT_EQ(rig.format(0, 0, interleaved(1)), OK);
    ASSERT_EQ(rig.write(4, 2, 9, pattern(1)), OK);
    ASSERT_EQ(rig.write(0, 0, 0, pattern(2)), OK);
  }
  // The raw image is in linear block order, readable without the emulator.
  EXPECT_EQ(read_block(path, (4 * 3 + 2) * 17 + 9), pattern(1));
  EXPECT_EQ(read_block(path, 0), pattern(2));
  EXPECT_EQ(read_block(path, (4 * 3 + 2) * 17 + 8), std::vector<uint8_t>(kSectorSize, 0xE5));
  // The track file holds one record per track at a fixed place.
  std::string trk = slurp(track_path(path));
  ASSERT_EQ(trk.size(), 16u + 40u * 15);
  EXPECT_EQ(trk.substr(0, 4), "RZTF");
  const size_t rec = 16 + 40 * (4 * 3 + 2);
  EXPECT_EQ(trk[rec], 1);
  EXPECT_EQ(trk[rec + 2], 4);
  EXPECT_EQ(uint8_t(trk[rec + 4 + 2 * 4]), kIdBad);
  EXPECT_EQ(trk[rec + 4 + 2 * 1 + 1], ids[1].sec);
  EXPECT_EQ(trk[16 + 40 * 1], 0); // cylinder 0 head 1 never formatted

  ChipRig again({path});
  EXPECT_EQ(again.read(4, 2, 9).data, pattern(1));
  EXPECT_EQ(again.read(4, 2, ids[4].sec).error, Controller::kErBadBlock);
  EXPECT_EQ(again.read(0, 1, 0).error, Controller::kErIdNf);
  EXPECT_EQ(again.drives[0]->disk()->track(4, 2).ids, ids);
}

TEST(Image, DefectsAndFaultsSurviveAReopenAndAFormat) {
  TempDir dir;
  std::string path = dir / "d.img";
  make_image(path, 3, 2, true);
  add_defect(path, 1, 1, 4, DefectKind::uncorrectable);
  add_defect(path, 2, 0, kAllSectors, DefectKind::correctable);
  add_defect(path, 2, 0, 3, DefectKind::no_dam); // overrides the track's for one sector
  {
    ChipRig rig({path});
    rig.format(1, 1, interleaved(3));
    rig.format(2, 0, interleaved(3));
    rig.write(1, 1, 4, pattern(0));
    EXPECT_EQ(rig.read(1, 1, 4).error, Controller::kErUncorr);
    EXPECT_EQ(rig.read(2, 0, 0).status, OK | Controller::kStCorr);
    EXPECT_EQ(rig.read(2, 0, 3).error, Controller::kErDamNf);
  }
  std::string error;
  auto img = DiskImage::open(path, DiskImage::Access::read_only, posix_io(), &error);
  ASSERT_TRUE(img) << error;
  EXPECT_TRUE(img->spec().removable);
  const std::vector<Defect> want{{1, 1, 4, DefectKind::uncorrectable},
                                 {2, 0, kAllSectors, DefectKind::correctable},
                                 {2, 0, 3, DefectKind::no_dam}};
  EXPECT_EQ(img->spec().defects, want);
  img.reset();
  add_defect(path, 2, 0, kAllSectors, DefectKind::none);
  ASSERT_TRUE(img = DiskImage::open(path, DiskImage::Access::read_only, posix_io(), &error));
  EXPECT_EQ(img->spec().defects.size(), 1u);
}

// The counts of intermittent and partial defects go on from run to run:
// every third read of the sector fails whatever run it falls in, and a
// partial write stops once only.
TEST(Image, DefectCountsSurviveAReopen) {
  TempDir dir;
  std::string path = dir / "d.img";
  make_image(path, 3, 2);
  {
    ChipRig rig({path});
    rig.format(1, 1, interleaved(1));
  }
  add_defect(path, 1, 1, 4, DefectKind::intermittent, 3);
  add_defect(path, 1, 1, 6, DefectKind::partial, 100);
  std::string errors;
  for (int run = 0; run < 3; ++run) {
    ChipRig rig({path});
    for (int i = 0; i < 2; ++i) errors += rig.read(1, 1, 4).error ? 'x' : '.';
    errors += ' ';
    EXPECT_EQ(rig.write(1, 1, 6, pattern(uint8_t(run))), run == 0 ? (OK | Controller::kStWf) : OK);
  }
  EXPECT_EQ(errors, ".. x. .x "); // a count of 0 is left out of the description
  const std::string text = slurp(sidecar_path(path));
  EXPECT_NE(text.find(R"("kind":"intermittent:3"})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("kind":"partial:100","count":1})"), std::string::npos) << text;
  ChipRig rig({path});
  EXPECT_EQ(rig.read(1, 1, 6).data, pattern(2));
}

// A stopped write keeps the old bytes after its first K; a stopped format
// leaves the IDs after its first K missing, so their sectors are not
// found, even by scan ID, and the next format of the track is whole.
TEST(Image, PartialFormatsAndWritesStopWhereTheySay) {
  TempDir dir;
  std::string path = dir / "d.img";
  make_image(path, 3, 2);
  {
    ChipRig rig({path});
    rig.format(1, 1, interleaved(1));
    rig.write(1, 1, 2, pattern(1));
  }
  add_defect(path, 1, 1, 2, DefectKind::partial, 10);
  add_defect(path, 2, 0, kAllSectors, DefectKind::partial, 5);
  ChipRig rig({path});
  EXPECT_EQ(rig.write(1, 1, 2, pattern(9)), OK | Controller::kStWf);
  std::vector<uint8_t> want = pattern(1);
  std::copy_n(pattern(9).begin(), 10, want.begin());
  EXPECT_EQ(rig.read(1, 1, 2).data, want);
  EXPECT_EQ(rig.format(2, 0, interleaved(1)), OK | Controller::kStWf);
  for (int s = 0; s < kSectorsPerTrack; ++s) EXPECT_EQ(rig.read(2, 0, s).error, s < 5 ? 0 : Controller::kErIdNf) << s;
  std::vector<int> seen;
  for (int i = 0; i < kSectorsPerTrack; ++i) {
    int sec = -1;
    rig.scan(0, &sec);
    seen.push_back(sec);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1}));
  EXPECT_EQ(rig.format(2, 0, interleaved(1)), OK);
  EXPECT_EQ(rig.read(2, 0, 16).error, 0);
}

// A damaged or mismatched image gives one line naming the file and the
// reason, and leaves every file as it was.
TEST(Image, BrokenFilesGiveOneClearLine) {
  struct Row {
    const char* name;
    std::function<void(const std::string& img)> spoil;
    const char* error; // expected substring
  };
  auto put = [](const std::string& p, const std::string& text) { write_file(p, text); };
  auto edit = [](const std::string& p, const std::string& from, const std::string& to) {
    std::string t = slurp(p);
    size_t at = t.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    t.replace(at, from.size(), to);
    write_file(p, t);
  };
  const Row rows[] = {
      {"no image", [](const std::string& p) { fs::remove(p); }, "d.img: no such disk image"},
      {"no sidecar", [](const std::string& p) { fs::remove(sidecar_path(p)); }, "d.img.json: missing"},
      {"no track file", [](const std::string& p) { fs::remove(track_path(p)); }, "d.img.trk: missing"},
      {"sidecar not JSON", [&](const std::string& p) { put(sidecar_path(p), "{\"heads\": 4,"); },
       "d.img.json: not valid JSON"},
      {"sidecar empty", [&](const std::string& p) { put(sidecar_path(p), ""); }, "d.img.json: not valid JSON"},
      {"sidecar a list", [&](const std::string& p) { put(sidecar_path(p), "[1,2]"); }, "not a disk description"},
      {"heads a string", [&](const std::string& p) { edit(sidecar_path(p), "\"heads\": 2", "\"heads\": \"2\""); },
       "\"heads\" must be a whole number"},
      {"one head", [&](const std::string& p) { edit(sidecar_path(p), "\"heads\": 2", "\"heads\": 1"); },
       "\"heads\" must be a whole number from 2 to 16"},
      {"no cylinders", [&](const std::string& p) { edit(sidecar_path(p), "\"cylinders\": 3,", ""); },
       "no \"cylinders\""},
      {"unknown fault", [&](const std::string& p) { edit(sidecar_path(p), "\"none\"", "\"smoke\""); },
       "unknown fault \"smoke\""},
      {"defect off the disk",
       [&](const std::string& p) {
         edit(sidecar_path(p), "\"defects\": []",
              "\"defects\": [{\"cylinder\": 3, \"head\": 0, \"sector\": 1, \"kind\": \"abort\"}]");
       },
       "\"cylinder\" must be a whole number from 0 to 2"},
      {"unknown defect",
       [&](const std::string& p) {
         edit(sidecar_path(p), "\"defects\": []",
              "\"defects\": [{\"cylinder\": 0, \"head\": 0, \"sector\": \"all\", \"kind\": \"rust\"}]");
       },
       "unknown defect kind \"rust\""},
      {"geometry not the image's", [&](const std::string& p) { edit(sidecar_path(p), "\"cylinders\": 3", "\"cylinders\": 4"); },
       "d.img: holds 52224 bytes, not the 69632 of 4 cylinders and 2 heads"},
      {"image cut short", [](const std::string& p) { fs::resize_file(p, 1000); }, "d.img: holds 1000 bytes"},
      {"track file cut short", [](const std::string& p) { fs::resize_file(track_path(p), 30); },
       "d.img.trk: holds 30 bytes, not the 256"},
      {"track file of another disk", [&](const std::string& p) { edit(track_path(p), "RZTF", "XXXX"); },
       "d.img.trk: not a track file"},
      {"track record corrupt",
       [](const std::string& p) {
         std::fstream f(track_path(p), std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(16 + 40 * 5);
         f.put(1); // formatted, with every ID naming sector 0
       },
       "d.img.trk: cylinder 2 head 1: bad sector IDs"},
      {"image a folder", [](const std::string& p) { fs::remove(p), fs::create_directory(p); }, "d.img: a folder, not a regular file"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    std::string path = dir / "d.img";
    make_image(path, 3, 2);
    r.spoil(path);
    std::string before[3];
    const std::string files[3] = {path, sidecar_path(path), track_path(path)};
    for (int i = 0; i < 3; ++i) before[i] = fs::is_regular_file(files[i]) ? slurp(files[i]) : "";
    std::string error;
    EXPECT_FALSE(DiskImage::open(path, DiskImage::Access::read_write, posix_io(), &error));
    EXPECT_NE(error.find(r.error), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    for (int i = 0; i < 3; ++i)
      if (fs::is_regular_file(files[i])) {
        EXPECT_EQ(slurp(files[i]), before[i]) << files[i];
      }
  }
}

TEST(Image, CreateRefusesExistingFilesAndBadGeometry) {
  TempDir dir;
  std::string error;
  struct Row {
    const char* name;
    Geometry g;
    const char* existing; // a file made first, or null
    const char* error;
  };
  const Row rows[] = {
      {"one head", {10, 1}, nullptr, "heads must be 2 to 16"},
      {"seventeen heads", {10, 17}, nullptr, "heads must be 2 to 16"},
      {"no cylinders", {0, 4}, nullptr, "cylinders must be 1 to 1024"},
      {"too many cylinders", {1025, 4}, nullptr, "cylinders must be 1 to 1024"},
      {"image exists", {10, 4}, "x.img", "x.img: already exists"},
      {"sidecar exists", {10, 4}, "x.img.json", "x.img.json: already exists"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir d;
    if (r.existing) write_file(d / r.existing, "keep");
    EXPECT_FALSE(DiskImage::create(d / "x.img", r.g, false, posix_io(), &error));
    EXPECT_NE(error.find(r.error), std::string::npos) << error;
    if (r.existing) {
      EXPECT_EQ(slurp(d / r.existing), "keep");
    }
  }
  ASSERT_TRUE(DiskImage::create(dir / "big.img", {1024, 16}, false, posix_io(), &error)) << error;
  EXPECT_EQ(fs::file_size(dir / "big.img"), 1024ull * 16 * 17 * 512);
  EXPECT_FALSE(fs::exists(sidecar_path(dir / "big.img") + ".tmp" + std::to_string(getpid())));
}

TEST(Image, AnImageInUseIsRefused) {
  TempDir dir;
  std::string a = dir / "a.img";
  make_image(a, 2, 2);
  std::string error;
  auto held = DiskImage::open(a, DiskImage::Access::read_write, posix_io(), &error);
  ASSERT_TRUE(held);
  EXPECT_FALSE(DiskImage::open(a, DiskImage::Access::read_only, posix_io(), &error));
  EXPECT_NE(error.find("a.img: in use by another process"), std::string::npos) << error;
  held.reset();
  EXPECT_TRUE(DiskImage::open(a, DiskImage::Access::read_only, posix_io(), &error));
}

// The real file system, with a lock that is held (or fails with
// `lock_errno`) for the first `held` tries, as a holder that has just
// ended holds it.
struct LateLockIo final : PassIo {
  int flock(int fd, int op) override {
    if (op & LOCK_UN) return PassIo::flock(fd, op);
    ++tries;
    if (held > 0) return --held, errno = lock_errno, -1;
    return PassIo::flock(fd, op);
  }
  int held = 0, lock_errno = EWOULDBLOCK, tries = 0;
};

TEST(Image, ALockStillHeldAMomentIsWaitedForAnyOtherFailureIsNot) {
  struct Row {
    const char* name;
    int held, lock_errno;
    const char* error; // empty: the image opens
    int tries;         // of the lock
  };
  const Row rows[] = {
      {"free at once", 0, EWOULDBLOCK, "", 1},
      {"free after a few tries", 3, EWOULDBLOCK, "", 4},
      {"locks not available", 1, ENOLCK, "a.img: cannot lock", 1},
  };
  TempDir dir;
  std::string a = dir / "a.img";
  make_image(a, 2, 2);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    LateLockIo io;
    io.held = r.held, io.lock_errno = r.lock_errno;
    std::string error;
    auto img = DiskImage::open(a, DiskImage::Access::read_write, io, &error);
    EXPECT_EQ(bool(img), !*r.error) << error;
    if (*r.error) {
      EXPECT_NE(error.find(r.error), std::string::npos) << error;
    }
    EXPECT_EQ(io.tries, r.tries);
  }
}

// The real file system with the image mapped, recording the calls that
// end its use.
struct ClosingIo final : PassIo {
  int open(const char* p, int f, mode_t m) override {
    int fd = PassIo::open(p, f, m);
    if (std::string(p) == image) image_fd = fd;
    return fd;
  }
  int close(int fd) override {
    if (fd == image_fd) calls.push_back("close");
    return PassIo::close(fd);
  }
  int flock(int fd, int op) override {
    if (op == LOCK_UN && fd == image_fd) calls.push_back("unlock");
    return PassIo::flock(fd, op);
  }
  int rename(const char* a, const char* b) override {
    calls.push_back("rename");
    return PassIo::rename(a, b);
  }
  void* map(int fd, size_t n, bool w) override { return posix_io().map(fd, n, w); }
  void unmap(void* at, size_t n) override {
    calls.push_back("unmap");
    posix_io().unmap(at, n);
  }
  std::string image;
  int image_fd = -1;
  std::vector<std::string> calls;
};

// The lock is dropped by name, not left to go with the open file (which a
// mapping or the kernel may keep), and only once nothing more is written.
TEST(Image, ClosingSavesTheCountsThenUnmapsThenDropsTheLock) {
  TempDir dir;
  ClosingIo io;
  io.image = dir / "a.img";
  make_image(io.image, 2, 2);
  add_defect(io.image, 1, 1, 4, DefectKind::intermittent, 3);
  std::string error;
  auto img = DiskImage::open(io.image, DiskImage::Access::read_write, io, &error);
  ASSERT_TRUE(img) << error;
  img->count_use(1, 1, 4, 3);
  img.reset();
  EXPECT_EQ(io.calls, (std::vector<std::string>{"rename", "unmap", "unlock", "close"}));
}

// Passes calls to the real file system, failing chosen ones.
class FaultyIo final : public FileIo {
 public:
  int open(const char* p, int f, mode_t m) override { return posix_io().open(p, f, m); }
  int close(int fd) override { return posix_io().close(fd); }
  ssize_t pread(int fd, void* b, size_t n, off_t o) override {
    ++reads;
    if (read_errno) return errno = read_errno, -1;
    return posix_io().pread(fd, b, n, o);
  }
  ssize_t pwrite(int fd, const void* b, size_t n, off_t o) override {
    ++writes;
    written += n;
    if (eintr > 0) return --eintr, errno = EINTR, -1;
    if (write_errno) return errno = write_errno, -1;
    if (short_writes > 0 && n > 1) return --short_writes, posix_io().pwrite(fd, b, n / 2, o);
    return posix_io().pwrite(fd, b, n, o);
  }
  int fstat(int fd, struct stat* s) override { return posix_io().fstat(fd, s); }
  int ftruncate(int fd, off_t n) override { return posix_io().ftruncate(fd, n); }
  int flock(int fd, int op) override { return posix_io().flock(fd, op); }
  int fsync(int fd) override { return posix_io().fsync(fd); }
  int rename(const char* a, const char* b) override {
    if (rename_errno) return errno = rename_errno, -1;
    return posix_io().rename(a, b);
  }
  int rename_noreplace(const char* a, const char* b) override {
    if (rename_errno) return errno = rename_errno, -1;
    return posix_io().rename_noreplace(a, b);
  }
  int unlink(const char* p) override { return posix_io().unlink(p); }

  int eintr = 0, short_writes = 0, write_errno = 0, read_errno = 0, rename_errno = 0, writes = 0, reads = 0;
  size_t written = 0;
};

TEST(HostFiles, InterruptedAndShortWritesAreCarriedOn) {
  TempDir dir;
  std::string path = dir / "d.img";
  make_image(path, 2, 2);
  FaultyIo io;
  ChipRig rig({path}, {}, &io);
  ASSERT_EQ(rig.format(1, 1, interleaved(2)), OK);
  io.eintr = 3;
  io.short_writes = 4;
  EXPECT_EQ(rig.write(1, 1, 7, pattern(3)), OK);
  EXPECT_EQ(rig.chip->host_error(), "");
  rig.close();
  EXPECT_EQ(read_block(path, (1 * 2 + 1) * 17 + 7), pattern(3));
}

TEST(HostFiles, AFailedWriteIsAWriteFaultAndNamesTheCause) {
  struct Row {
    const char* name;
    int err;
    bool format;
    const char* text;
  };
  const Row rows[] = {
      {"disk full on a write", ENOSPC, false, "d.img: cannot write: No space left on device"},
      {"read-only file system on a format", EROFS, true, "d.img: cannot write: Read-only file system"},
      {"I/O error on a write", EIO, false, "d.img: cannot write: Input/output error"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    std::string path = dir / "d.img";
    make_image(path, 2, 2);
    FaultyIo io;
    {
      ChipRig rig({path}, {}, &io);
      ASSERT_EQ(rig.format(0, 1, interleaved(1)), OK);
      io.write_errno = r.err;
      uint8_t status = r.format ? rig.format(0, 1, interleaved(4)) : rig.write(0, 1, 2, pattern(9));
      EXPECT_EQ(status, OK | Controller::kStWf);
      EXPECT_EQ(rig.chip->host_error().substr(rig.chip->host_error().find("d.img")), r.text);
      EXPECT_EQ(rig.drives[0]->disk()->track(0, 1).ids, interleaved(1)); // the old format stands
    }
    EXPECT_EQ(read_block(path, 17 + 2), std::vector<uint8_t>(kSectorSize, 0xE5));
  }
}

// Formatting a track writes its data fields and one track record, on a
// disk of any size: a FORMAT of a whole disk does not rewrite any file
// per track.
TEST(HostFiles, AFormatWritesOneTrackWhateverTheDiskSize) {
  for (Geometry g : {Geometry{2, 2}, Geometry{1024, 16}}) {
    SCOPED_TRACE(g.cylinders);
    TempDir dir;
    make_image(dir / "d.img", g.cylinders, g.heads);
    FaultyIo io;
    ChipRig rig({dir / "d.img"}, {}, &io);
    io.writes = 0;
    io.written = 0;
    ASSERT_EQ(rig.format(g.cylinders - 1, g.heads - 1, interleaved(7)), OK);
    EXPECT_EQ(io.writes, 2);
    EXPECT_EQ(io.written, size_t(kTrackBytes + kTrackRecordSize));
  }
}

// A format writes the track's record unless the track file holds that
// record byte for byte already; whenever the process dies after the data,
// the file's record is the new format's.
TEST(HostFiles, AFormatAgainTheSameWayLeavesTheRecordAsItIs) {
  // Counts the track file's writes; `fail` more of them write half and fail.
  struct TrackIo final : PassIo {
    ssize_t pwrite(int fd, const void* b, size_t n, off_t o) override {
      if (fd != trk) return PassIo::pwrite(fd, b, n, o);
      ++writes;
      if (fail > 0) return --fail, PassIo::pwrite(fd, b, n / 2, o), errno = EIO, -1;
      return PassIo::pwrite(fd, b, n, o);
    }
    int open(const char* p, int f, mode_t m) override {
      const int fd = PassIo::open(p, f, m);
      if (std::string(p).ends_with(".trk")) trk = fd;
      return fd;
    }
    int trk = -1, writes = 0, fail = 0;
  };
  const TrackFormat a{true, 1, interleaved(7)}, b{true, 1, interleaved(3)};
  struct Row {
    const char* name;
    bool reopen;       // the image is opened again before the format
    int stray;         // a byte of the record that decodes the same, set to 7 (0: none)
    bool failed;       // a format to b failed in the record's write before
    TrackFormat again; // the format made
    int writes;        // of the track file
  };
  const Row rows[] = {
      {"the same format", false, 0, false, a, 0},
      {"another interleave", false, 0, false, b, 1},
      {"the same format after a reopen", true, 0, false, a, 0},
      {"a record with a stray byte where zeros belong", true, kTrackRecordSize - 1, false, a, 1},
      {"after a record write that failed half-way", false, 0, true, a, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    const std::string path = dir / "d.img";
    make_image(path, 3, 2);
    TrackIo io;
    std::string error;
    auto img = DiskImage::open(path, DiskImage::Access::read_write, io, &error);
    ASSERT_TRUE(img) << error;
    // Two tracks alike: the second is read back by the shortcut for
    // records like the one before.
    ASSERT_EQ(img->format_track(1, 0, a), 0);
    ASSERT_EQ(img->format_track(1, 1, a), 0);
    ASSERT_EQ(io.writes, 2);
    const off_t rec = off_t(track_record_offset({3, 2}, 1, 1));
    if (r.stray) {
      img.reset();
      std::fstream f(track_path(path), std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(rec + r.stray);
      f.put(7);
    }
    if (r.failed) {
      io.fail = 1;
      ASSERT_NE(img->format_track(1, 1, b), 0);
    }
    if (r.reopen) {
      img.reset();
      img = DiskImage::open(path, DiskImage::Access::read_write, io, &error);
    }
    ASSERT_TRUE(img) << error;
    io.writes = 0;
    ASSERT_EQ(img->format_track(1, 1, r.again), 0);
    EXPECT_EQ(io.writes, r.writes);
    EXPECT_EQ(img->track(1, 1), r.again);
    uint8_t want[kTrackRecordSize];
    encode_track(r.again, want);
    EXPECT_EQ(slurp(track_path(path)).substr(size_t(rec), kTrackRecordSize),
              std::string(reinterpret_cast<const char*>(want), kTrackRecordSize));
  }
}

TEST(HostFiles, AFailedReadIsUncorrectable) {
  TempDir dir;
  std::string path = dir / "d.img";
  make_image(path, 2, 2);
  FaultyIo io;
  ChipRig rig({path}, {}, &io);
  rig.format(0, 0, interleaved(1));
  io.read_errno = EIO;
  EXPECT_EQ(rig.read(0, 0, 3).error, Controller::kErUncorr);
  EXPECT_NE(rig.chip->host_error().find("cannot read: Input/output error"), std::string::npos);
}

// The program learns of a host failure from the bus, once, for the command
// it happened in; a defect of the medium shows the same error status but
// is no failure of the host.
TEST(HostFiles, TheBusTellsOfAHostFailureOnceForItsCommand) {
  struct Row {
    const char* name;
    int write_errno, read_errno;
    bool defect;        // sector 3 has an uncorrectable defect instead
    bool then_command;  // another command runs before the bus is asked
    const char* fault;  // what the bus tells, after "d.img: "; "" for nothing
  };
  const Row rows[] = {
      {"a write on a full host disk", ENOSPC, 0, false, false, "cannot write: No space left on device"},
      {"a read the host cannot do", 0, EIO, false, false, "cannot read: Input/output error"},
      {"a failure before the last command", ENOSPC, 0, false, true, ""},
      {"a bad sector of the medium", 0, 0, true, false, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    std::string path = dir / "d.img";
    make_image(path, 2, 2);
    if (r.defect) add_defect(path, 0, 1, 3, DefectKind::uncorrectable);
    FaultyIo io;
    ChipRig rig({path}, {}, &io);
    ASSERT_EQ(rig.format(0, 1, interleaved(1)), OK);
    io.write_errno = r.write_errno;
    io.read_errno = r.read_errno;
    if (r.write_errno) {
      EXPECT_EQ(rig.write(0, 1, 3, pattern(1)), OK | Controller::kStWf);
    } else {
      EXPECT_EQ(rig.read(0, 1, 3).error, Controller::kErUncorr);
    }
    if (r.then_command) {
      EXPECT_EQ(rig.seek(1), OK);
    }
    const std::string told = rig.bus().take_host_fault();
    EXPECT_EQ(told.empty() ? "" : told.substr(told.find("d.img") + 7), r.fault);
    EXPECT_EQ(rig.bus().take_host_fault(), "");
  }
}

TEST(HostFiles, ATrackIsReadFromTheFileOnceAndStaysTrueToIt) {
  TempDir dir;
  std::string path = dir / "d.img";
  make_image(path, 2, 2);
  FaultyIo io;
  ChipRig rig({path}, {}, &io);
  ASSERT_EQ(rig.format(1, 0, interleaved(7)), OK);
  ASSERT_EQ(rig.write(1, 0, 4, pattern(1)), OK);
  io.reads = 0;
  for (int s = 0; s < 17; ++s) ASSERT_EQ(rig.read(1, 0, s).data, s == 4 ? pattern(1) : std::vector<uint8_t>(512, 0xE5));
  EXPECT_EQ(io.reads, 1);

  // Writes reach the copy as well as the file; a format empties the track.
  ASSERT_EQ(rig.write(1, 0, 5, pattern(2)), OK);
  EXPECT_EQ(rig.read(1, 0, 5).data, pattern(2));
  io.write_errno = EIO;
  rig.write(1, 0, 6, pattern(3));
  io.write_errno = 0;
  EXPECT_EQ(rig.read(1, 0, 6).data, std::vector<uint8_t>(512, 0xE5)) << "a failed write changes nothing";
  ASSERT_EQ(rig.format(1, 0, interleaved(7)), OK);
  EXPECT_EQ(rig.read(1, 0, 5).data, std::vector<uint8_t>(512, 0xE5));
}

TEST(HostFiles, AFailedSidecarReplaceKeepsTheOldOne) {
  TempDir dir;
  std::string path = dir / "d.img";
  make_image(path, 2, 2);
  const std::string before = slurp(sidecar_path(path));
  FaultyIo io;
  io.rename_errno = EROFS;
  std::string error;
  auto img = DiskImage::open(path, DiskImage::Access::read_write, io, &error);
  ASSERT_TRUE(img) << error;
  DiskSpec spec = img->spec();
  spec.fault = DriveFault::not_ready;
  EXPECT_NE(img->save_spec(spec).find("d.img.json: cannot write: Read-only file system"), std::string::npos);
  EXPECT_EQ(slurp(sidecar_path(path)), before);
  EXPECT_EQ(img->spec().fault, DriveFault::none);
  for (auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
}

TEST(AckLog, EveryAcknowledgedSectorIsInTheImage) {
  TempDir dir;
  std::string a = dir / "a.img", b = dir / "b.img", log = dir / "ack.log";
  make_image(a, 2, 2);
  make_image(b, 2, 2);
  {
    Session s;
    s.opt.disk0 = {a};
    s.opt.disk1 = {b};
    s.opt.ack_log = log;
    State& st = s.wire();
    auto out = [&](int off, uint8_t v) { st.bus->out(uint16_t(0x300 + off), v); };
    auto wait = [&] {
      while (st.bus->in(0x307) & Controller::kStBusy) {
      }
    };
    for (int unit = 0; unit < 2; ++unit) {
      out(6, uint8_t(0xA0 | unit << 4 | 1));
      out(4, 1);
      out(5, 0);
      out(2, 17);
      out(7, 0x50);
      for (int i = 0; i < 512; ++i) out(0, i < 34 ? (i % 2 ? i / 2 : 0) : 0);
      wait();
      out(3, 5);
      out(7, 0x30);
      for (int i = 0; i < 512; ++i) out(0, uint8_t(i * unit + 3));
      wait();
    }
  }
  EXPECT_EQ(check_ack_log(log), std::vector<std::string>{});
  // A lost sector is found; a write the log shows begun but not
  // acknowledged may hold either content.
  {
    std::fstream f(a, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp((1 * 2 + 1) * 17 * 512 + 5 * 512);
    f.put(0x77);
  }
  auto problems = check_ack_log(log);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("a.img: block 56 does not hold its acknowledged data"), std::string::npos);
  std::vector<uint8_t> now = read_block(a, 56);
  std::ofstream(log, std::ios::app) << "B W 56 1 " << std::hex << sector_hash(now.data()) << " " << a << "\n";
  EXPECT_EQ(check_ack_log(log), std::vector<std::string>{});
}

} // namespace
} // namespace rz::test
