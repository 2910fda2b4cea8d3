// The driver and power-down parameter blocks and the patching of files.
#include "shell/patch.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/fakes.h"

namespace rz {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A drive definition with the given logical units and alternate area.
drvdef makedrv(int16_t luns, int16_t alttrks) {
  drvdef d;
  d.maxlun = luns - 1;
  d.alttrks = alttrks;
  return d;
}

struct BlockCase {
  const char* what;
  int16_t maxunit;
  drvdef d0, d1;
  uint16_t astmax;
  uint16_t base;
  Bytes drv, pd;
};

TEST(ParameterBlocks, BytesForTheChosenDrives) {
  const BlockCase cases[] = {
      {"one drive, three units, alttrks 1", 0, makedrv(3, 1), {}, 16, 0x300,
       {0x01, 0x03, 0x00, 0x10, 0x00, 0x03}, {0x01, 0x00, 0x03}},
      {"two drives of 2 and 8 units, alttrks 2 and 1", 1, makedrv(2, 2), makedrv(8, 1), 33, 0x320,
       {0x02, 0x02, 0x08, 0x21, 0x20, 0x03}, {0x02, 0x20, 0x03}},
      // 271 entries do not fit the record: the driver is told what it holds.
      {"alttrks 16 reports the record's 115", 0, makedrv(1, 16), {}, 271, 0x300,
       {0x01, 0x01, 0x00, 115, 0x00, 0x03}, {0x01, 0x00, 0x03}},
      {"alttrks 6 is 101", 0, makedrv(1, 6), {}, 101, 0x3F0,
       {0x01, 0x01, 0x00, 101, 0xF0, 0x03}, {0x01, 0xF0, 0x03}},
      // A second slot filled but only one drive attached says 0 units.
      {"one drive ignores unit 1", 0, makedrv(4, 1), makedrv(8, 1), 16, 0x0,
       {0x01, 0x04, 0x00, 0x10, 0x00, 0x00}, {0x01, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    State st;
    drvdef d0 = c.d0, d1 = c.d1;
    st.maxunit = c.maxunit;
    st.unitdrv[0] = &d0;
    st.unitdrv[1] = &d1;
    st.astmax = c.astmax;
    st.hpbase = c.base;
    Bytes drv(kDrvBlockLen), pd(kPdBlockLen);
    drvblock(st, drv.data());
    pdblock(st, pd.data());
    EXPECT_EQ(drv, c.drv) << c.what;
    EXPECT_EQ(pd, c.pd) << c.what;
  }
}

// A temporary folder, made the current one while the test runs so that
// the default file names land in it.
class PatchFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/rz-patch-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }

  // A state of one drive with three units at base 0x300, answering `input`.
  void start(const std::string& input) {
    con_ = std::make_unique<test::ScriptConsole>(input);
    st_.con = con_.get();
    st_.brk = &brk_;
    st_.clock = &clock_;
    d0_ = makedrv(3, 1);
    st_.maxunit = 0;
    st_.unitdrv[0] = &d0_;
    st_.astmax = 16;
    st_.hpbase = 0x300;
    st_.secbuf.assign(kSecbufSize, 0);
  }

  static void write(const std::string& name, const Bytes& b) {
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
  }
  static Bytes read(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
  }
  // A file of n bytes, byte i holding 0xA0 + i.
  static Bytes pattern(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(0xA0 + i);
    return b;
  }

  fs::path dir_, old_;
  State st_;
  std::unique_ptr<test::ScriptConsole> con_;
  test::FakeBreak brk_;
  test::FakeClock clock_;
  drvdef d0_;
};

TEST_F(PatchFiles, DefaultNamesPatchOnlyTheirBlocks) {
  write("KHDIO.BIN", pattern(32));
  write("KPD.COM", pattern(8));
  start("y\n\ny\n\n");
  upddrv(st_);

  Bytes drv = pattern(32);
  const Bytes drvblk{0x01, 0x03, 0x00, 0x10, 0x00, 0x03};
  std::copy(drvblk.begin(), drvblk.end(), drv.begin() + 10); // byte 16 stays the driver's
  EXPECT_EQ(read("KHDIO.BIN"), drv);
  Bytes pd = pattern(8);
  pd[3] = 0x01, pd[4] = 0x00, pd[5] = 0x03;
  EXPECT_EQ(read("KPD.COM"), pd);

  EXPECT_EQ(con_->out(),
            "\nUpdate Hard Disk driver file (Y/N) [NO]: "
            "Name of Hard Disk driver file [KHDIO.BIN]: "
            "\nUpdate Power Down program file (Y/N) [NO]: "
            "Name of Power Down program file [KPD.COM]: ");
  EXPECT_EQ(con_->err(), "");
}

TEST_F(PatchFiles, NoAndEnterTouchNothing) {
  for (const char* input : {"\n\n", "no\nN\n", ""}) {
    write("KHDIO.BIN", pattern(32));
    write("KPD.COM", pattern(8));
    start(input);
    upddrv(st_);
    EXPECT_EQ(read("KHDIO.BIN"), pattern(32)) << input;
    EXPECT_EQ(read("KPD.COM"), pattern(8)) << input;
    EXPECT_EQ(con_->out(),
              "\nUpdate Hard Disk driver file (Y/N) [NO]: "
              "\nUpdate Power Down program file (Y/N) [NO]: ")
        << input;
  }
}

TEST_F(PatchFiles, MissingFileOffersTheDefaultAgain) {
  write("drv.bin", pattern(20));
  start("yes\nnothere.bin\ny\ndrv.bin\n\n");
  upddrv(st_);

  EXPECT_EQ(con_->out(),
            "\nUpdate Hard Disk driver file (Y/N) [NO]: "
            "Name of Hard Disk driver file [KHDIO.BIN]: "
            "Try again (Y/N) [NO]: "
            "Name of Hard Disk driver file [KHDIO.BIN]: "
            "\nUpdate Power Down program file (Y/N) [NO]: ");
  EXPECT_EQ(con_->err(), "\aCan't open: nothere.bin\n");
  EXPECT_FALSE(fs::exists("nothere.bin")) << "the file must never be created";
  Bytes want = pattern(20);
  const Bytes drvblk{0x01, 0x03, 0x00, 0x10, 0x00, 0x03};
  std::copy(drvblk.begin(), drvblk.end(), want.begin() + 10);
  EXPECT_EQ(read("drv.bin"), want);
}

TEST_F(PatchFiles, GivingUpLeavesTheFileAlone) {
  start("y\nnothere.bin\n\ny\nnothere.com\nn\n");
  upddrv(st_);
  EXPECT_EQ(con_->err(), "\aCan't open: nothere.bin\n\aCan't open: nothere.com\n");
  EXPECT_FALSE(fs::exists("nothere.bin"));
  EXPECT_FALSE(fs::exists("nothere.com"));
}

TEST_F(PatchFiles, ShortFileIsExtendedByTheWrite) {
  write("KHDIO.BIN", {0x11, 0x22});
  write("KPD.COM", {});
  start("y\n\ny\n\n");
  upddrv(st_);
  EXPECT_EQ(read("KHDIO.BIN"), (Bytes{0x11, 0x22, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x03, 0x00, 0x10, 0x00, 0x03}));
  EXPECT_EQ(read("KPD.COM"), (Bytes{0, 0, 0, 0x01, 0x00, 0x03}));
  EXPECT_EQ(con_->err(), "");
}

TEST_F(PatchFiles, PatchfileResults) {
  write("drv.bin", pattern(20));
  start("");
  const uint8_t block[] = {1, 2, 3};
  struct Case {
    const char* input;
    int result;
    const char* err;
  };
  // What is not a regular file is refused before anything is written.
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  fs::create_symlink("/dev/null", "device");
  const Case cases[] = {
      {"drv.bin\n", 1, ""},
      {"\n", 0, "\aCan't open: dflt.bin\n"},
      {"pipe\n", 0, "\aFile improperly formatted: pipe\n"},
      {"device\n", 0, "\aFile improperly formatted: device\n"},
      {".\n", 0, "\aCan't open: .\n"},
  };
  for (const auto& c : cases) {
    start(c.input);
    EXPECT_EQ(patchfile(st_, "Name", "dflt.bin", 4, block, 3), c.result) << c.input;
    EXPECT_EQ(con_->out(), "Name [dflt.bin]: ") << c.input;
    EXPECT_EQ(con_->err(), c.err) << c.input;
  }
  Bytes want = pattern(20);
  want[4] = 1, want[5] = 2, want[6] = 3;
  EXPECT_EQ(read("drv.bin"), want);
}

// A write cut short by the file size limit is reported, not taken as done.
TEST_F(PatchFiles, ShortWriteIsReported) {
  write("drv.bin", pattern(4));
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldsig = std::signal(SIGXFSZ, SIG_IGN);
  rlimit lim = old;
  lim.rlim_cur = 12;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
  start("drv.bin\n");
  const uint8_t block[6] = {1, 2, 3, 4, 5, 6};
  int r = patchfile(st_, "Name", "x", 10, block, 6);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldsig);

  EXPECT_EQ(r, 0);
  EXPECT_EQ(con_->err(), "\aCan't update: drv.bin\n");
}

} // namespace
} // namespace rz
