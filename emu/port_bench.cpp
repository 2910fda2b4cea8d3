// Sectors written and read through the port interface, the way the
// program moves them (hdwrite/hdread: task-file load, command, the 512
// data bytes as one string transfer of the data port, busy wait, status),
// against plain 512-byte pwrite/pread of the same bytes to the same image
// file in the same run. Transfer/* measure the string transfer itself
// against the same 512 bytes one port access each.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands/state.h"
#include "hdc/driveops.h"
#include "hdc/ilv.h"
#include "emu/disk_image.h"
#include "platform/file_io.h"
#include "emu/machine.h"

namespace rz {
namespace {

constexpr int kCylinders = 40, kHeads = 4;
constexpr int kSectors = kCylinders * kHeads * kSectorsPerTrack; // one pass

// One formatted image on the emulated machine, and the State that the
// drive operations run on.
struct BenchDisk {
  BenchDisk() {
    std::string tmp = std::filesystem::temp_directory_path() / "rivuzaz-bench-XXXXXX";
    dir = mkdtemp(tmp.data());
    path = dir + "/bench.img";
    std::string error;
    if (!DiskImage::create(path, {kCylinders, kHeads}, false, posix_io(), &error)) std::abort();
    MachineOptions opt;
    opt.disk0 = {path};
    machine = Machine::open(opt, &error);
    if (!machine) std::abort();
    st.bus = &machine->bus();
    st.hpdat = 0x300, st.hperr = 0x301, st.hpsc = 0x302, st.hpsec = 0x303;
    st.hpcl = 0x304, st.hpch = 0x305, st.hpsdh = 0x306, st.hpcsr = 0x307;
    st.sdhbits = 0xA0;
    st.maxsec = 16;
    st.secsize = 512;
    st.gapreg = 14;
    buf.assign(512, 0);
    mkilv(st, 1);
    for (int c = 0; c < kCylinders; ++c)
      for (int h = 0; h < kHeads; ++h)
        if (hdfmttrk(st, int16_t(c), uint8_t(h), st.ilvtab) != 0) std::abort();
    fd = ::open(path.c_str(), O_RDWR);
  }
  ~BenchDisk() {
    ::close(fd);
    machine.reset();
    std::filesystem::remove_all(dir);
  }
  // Visits every sector in linear block order.
  template <typename F>
  void each(F f) {
    for (int c = 0; c < kCylinders; ++c)
      for (int h = 0; h < kHeads; ++h)
        for (int s = 0; s < kSectorsPerTrack; ++s) f(c, h, s, (int64_t(c) * kHeads + h) * kSectorsPerTrack + s);
  }

  std::string dir, path;
  std::unique_ptr<Machine> machine;
  State st;
  std::vector<uint8_t> buf;
  int fd = -1;
};

BenchDisk& rig() {
  static BenchDisk r;
  return r;
}

void port_write(BenchDisk& r) {
  r.each([&](int c, int h, int s, int64_t) {
    r.buf[0] = uint8_t(s);
    if (hdwrite(r.st, chs{int16_t(c), uint8_t(h), uint8_t(s)}, r.buf.data()) != 0) std::abort();
  });
}

void port_read(BenchDisk& r) {
  r.each([&](int c, int h, int s, int64_t) {
    if (hdread(r.st, chs{int16_t(c), uint8_t(h), uint8_t(s)}, r.buf.data()) != 0) std::abort();
    benchmark::DoNotOptimize(r.buf[0]);
  });
}

void file_write(BenchDisk& r) {
  r.each([&](int, int, int s, int64_t b) {
    r.buf[0] = uint8_t(s);
    if (pwrite(r.fd, r.buf.data(), 512, b * 512) != 512) std::abort();
  });
}

void file_read(BenchDisk& r) {
  r.each([&](int, int, int, int64_t b) {
    if (pread(r.fd, r.buf.data(), 512, b * 512) != 512) std::abort();
    benchmark::DoNotOptimize(r.buf[0]);
  });
}

template <void (*Pass)(BenchDisk&)>
void run(benchmark::State& state) {
  BenchDisk& r = rig();
  for (auto _ : state) Pass(r);
  state.SetItemsProcessed(state.iterations() * kSectors);
  state.SetBytesProcessed(state.iterations() * kSectors * 512);
}

// A bus whose data port streams a sector buffer through the window, as
// the emulated controller's does; opened again before each transfer.
class SectorBus final : public PortBus {
 public:
  SectorBus() { win_port_ = 0x300; }
  void open() { win_.rd = sector_, win_.rd_end = sector_ + 512; }

 protected:
  uint8_t port_in(uint16_t) override { return 0xFF; }
  void port_out(uint16_t, uint8_t) override {}

 private:
  uint8_t sector_[512] = {};
};

// The data bytes of one sector taken by one string transfer, or one port
// access at a time.
template <bool kString>
void Transfer(benchmark::State& state) {
  SectorBus bus;
  uint8_t buf[512];
  for (auto _ : state) {
    bus.open();
    if (kString) {
      bus.ins(0x300, buf, 512);
    } else {
      for (uint8_t& b : buf) b = bus.in(0x300);
    }
    benchmark::DoNotOptimize(buf);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 512);
}
BENCHMARK(Transfer<true>)->Name("Transfer/string");
BENCHMARK(Transfer<false>)->Name("Transfer/bytes");

void port_both(BenchDisk& r) { port_write(r), port_read(r); }
void file_both(BenchDisk& r) { file_write(r), file_read(r); }

BENCHMARK(run<port_write>)->Name("Write/port");
BENCHMARK(run<file_write>)->Name("Write/pwrite");
BENCHMARK(run<port_read>)->Name("Read/port");
BENCHMARK(run<file_read>)->Name("Read/pread");

// The ratio itself: port and file passes taken in turn, so that a change
// in the machine's load touches both alike.
void WriteReadRatio(benchmark::State& state) {
  BenchDisk& r = rig();
  double port = 0, file = 0;
  using clock = std::chrono::steady_clock;
  for (auto _ : state) {
    auto t0 = clock::now();
    port_both(r);
    auto t1 = clock::now();
    file_both(r);
    auto t2 = clock::now();
    port += std::chrono::duration<double>(t1 - t0).count();
    file += std::chrono::duration<double>(t2 - t1).count();
  }
  const double sectors = double(state.iterations()) * kSectors;
  state.counters["port_us_per_sector"] = port / sectors * 1e6 / 2;
  state.counters["file_us_per_sector"] = file / sectors * 1e6 / 2;
  state.counters["ratio"] = port / file;
}
BENCHMARK(WriteReadRatio);

} // namespace
} // namespace rz
