// Drives the emulated controller with arbitrary register traffic on two
// small disks (one with a cartridge list): no sequence may crash it, read
// or write outside its buffer, or grow an image.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "emu/disk_image.h"
#include "emu/machine.h"

namespace {

std::string g_dir;

std::string image(const char* name, int cyls, int heads) {
  std::string path = g_dir + "/" + name, error;
  if (!rz::DiskImage::create(path, {cyls, heads}, false, rz::posix_io(), &error)) std::abort();
  return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char templ[] = "/tmp/rivuzaz-fuzz-XXXXXX";
  if (!mkdtemp(templ)) std::abort();
  g_dir = templ;
  std::atexit([] { std::filesystem::remove_all(g_dir); });
  image("a.img", 3, 2);
  image("b.img", 2, 2);
  image("c.img", 1, 2);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rz::MachineOptions opt;
  opt.disk0 = {g_dir + "/a.img", "-", g_dir + "/c.img"};
  opt.disk1 = {g_dir + "/b.img"};
  std::string error;
  auto m = rz::Machine::open(opt, &error);
  if (!m) std::abort();
  rz::PortBus& bus = m->bus();
  // Each op: a byte saying read/write/change and which port (a few past
  // the eight, to cross the bus's edges), then for a write its value; a
  // run of 512 data bytes costs one op so that transfers complete.
  for (size_t i = 0; i < size;) {
    const uint8_t op = data[i++];
    const uint16_t port = uint16_t(0x2FE + (op >> 3) % 12);
    switch (op & 7) {
      case 0: case 1: case 2: bus.in(port); break;
      case 3: case 4:
        if (i < size) bus.out(port, data[i++]);
        break;
      case 5:
        for (int k = 0; k < 512; ++k) bus.out(0x300, i < size ? data[i] : 0);
        ++i;
        break;
      case 6:
        for (int k = 0; k < 512; ++k) bus.in(0x300);
        break;
      default: m->change_cartridge(op >> 7); break;
    }
  }
  m.reset();
  struct stat st{};
  for (auto [name, bytes] : {std::pair{"a.img", 3 * 2 * 17 * 512}, {"b.img", 2 * 2 * 17 * 512}, {"c.img", 1 * 2 * 17 * 512}})
    if (::stat((g_dir + "/" + name).c_str(), &st) != 0 || st.st_size != bytes) std::abort();
  return 0;
}
