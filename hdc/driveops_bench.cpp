// The sector transfer loops: on a bus that answers at once (the cost of
// the loops themselves) and on the emulated machine over an image file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hdc/driveops.h"
#include "hdc/ilv.h"
#include "hdc/taskfile.h"
#include "emu/disk_image.h"
#include "platform/file_io.h"
#include "emu/machine.h"

namespace rz {
namespace {

// Ready and seek complete, never busy; data reads give a counter.
class QuietBus final : public PortBus {
 public:
  uint8_t port_in(uint16_t port) override { return (port & 7) == kCsr ? 0x50 : n_++; }
  void port_out(uint16_t, uint8_t v) override { benchmark::DoNotOptimize(v); }

 private:
  uint8_t n_ = 0;
};

void wire(HdcState& st, PortBus& bus) {
  st.bus = &bus;
  st.hpbase = 0x300;
  st.hpdat = 0x300;
  st.hperr = 0x301;
  st.hpsc = 0x302;
  st.hpsec = 0x303;
  st.hpcl = 0x304;
  st.hpch = 0x305;
  st.hpsdh = 0x306;
  st.hpcsr = 0x307;
  st.sdhbits = 0xA0;
  st.gapreg = 14;
}

void BM_ReadLoop(benchmark::State& state) {
  QuietBus bus;
  HdcState st;
  wire(st, bus);
  std::vector<uint8_t> buf(512);
  for (auto _ : state) benchmark::DoNotOptimize(hdread(st, chs{}, buf.data()));
  state.SetBytesProcessed(int64_t(state.iterations()) * 512);
}
BENCHMARK(BM_ReadLoop);

void BM_WriteLoop(benchmark::State& state) {
  QuietBus bus;
  HdcState st;
  wire(st, bus);
  std::vector<uint8_t> buf(512, 0x5A);
  for (auto _ : state) benchmark::DoNotOptimize(hdwrite(st, chs{}, buf.data()));
  state.SetBytesProcessed(int64_t(state.iterations()) * 512);
}
BENCHMARK(BM_WriteLoop);

// An emulated machine over a small image in a temporary folder.
struct Emulated {
  Emulated() {
    char templ[] = "/tmp/rivuzaz-bench-XXXXXX";
    if (!mkdtemp(templ)) return;
    dir = templ;
    std::string path = dir + "/d0.img", error;
    if (!DiskImage::create(path, {kDefaultCylinders, kDefaultHeads}, false, posix_io(), &error)) return;
    MachineOptions opt;
    opt.disk0 = {path};
    machine = Machine::open(opt, &error);
    if (!machine) return;
    wire(st, machine->bus());
    drv.maxcyl = kDefaultCylinders - 1;
    st.curdrv = &drv;
    buf.assign(512, 0x5A);
    if (!unitrestore(st, 0)) machine.reset();
  }
  ~Emulated() {
    machine.reset();
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
  std::unique_ptr<Machine> machine;
  HdcState st;
  drvdef drv;
  std::vector<uint8_t> buf;
};

void BM_EmulatedSector(benchmark::State& state) {
  Emulated e;
  if (!e.machine) {
    state.SkipWithError("cannot open the emulated machine");
    return;
  }
  mkilv(e.st, 7);
  if (hdfmttrk(e.st, 0, 0, e.st.ilvtab) != 0) {
    state.SkipWithError("format failed");
    return;
  }
  const bool write = state.range(0) != 0;
  chs at;
  for (auto _ : state) {
    at.sec = uint8_t((at.sec + 1) % 17);
    benchmark::DoNotOptimize(write ? hdwrite(e.st, at, e.buf.data()) : hdread(e.st, at, e.buf.data()));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 512);
}
BENCHMARK(BM_EmulatedSector)->Arg(0)->Arg(1)->ArgName("write");

void BM_EmulatedFormat(benchmark::State& state) {
  Emulated e;
  if (!e.machine) {
    state.SkipWithError("cannot open the emulated machine");
    return;
  }
  mkilv(e.st, 7);
  uint8_t head = 0;
  for (auto _ : state) {
    head = uint8_t((head + 1) % 4);
    benchmark::DoNotOptimize(hdfmttrk(e.st, 0, head, e.st.ilvtab));
  }
}
BENCHMARK(BM_EmulatedFormat);

} // namespace
} // namespace rz
