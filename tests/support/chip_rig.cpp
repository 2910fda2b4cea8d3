#include "tests/support/chip_rig.h"

#include <stdexcept>

namespace rz::test {
namespace {

std::unique_ptr<Drive> make_drive(const std::vector<std::string>& names, FileIo& io) {
  std::vector<std::unique_ptr<DiskImage>> carts;
  for (const std::string& n : names) {
    if (n == "-") {
      carts.push_back(nullptr);
      continue;
    }
    std::string error;
    auto img = DiskImage::open(n, DiskImage::Access::read_write, io, &error);
    if (!img) throw std::runtime_error(error);
    carts.push_back(std::move(img));
  }
  return std::make_unique<Drive>(std::move(carts));
}

} // namespace

std::array<SectorId, kSectorsPerTrack> interleaved(int f) {
  std::array<SectorId, kSectorsPerTrack> ids{};
  std::array<bool, kSectorsPerTrack> used{};
  int p = 0;
  for (int s = 0; s < kSectorsPerTrack; ++s) {
    while (used[p]) p = (p + 1) % kSectorsPerTrack;
    ids[p] = {0, uint8_t(s)};
    used[p] = true;
    p = (p + f) % kSectorsPerTrack;
  }
  return ids;
}

ChipRig::ChipRig(std::vector<std::string> unit0, std::vector<std::string> unit1, FileIo* io) {
  FileIo& fio = io ? *io : posix_io();
  drives.push_back(make_drive(unit0, fio));
  drives.push_back(make_drive(unit1, fio));
  bus_ = std::make_unique<EmuBus>(drives[0].get(), drives[1].get(), kBase);
  chip = &bus_->chip();
}

void ChipRig::load(int cyl, int head, int sec, int unit) {
  out(6, uint8_t(0xA0 | unit << 4 | head));
  out(3, uint8_t(sec));
  out(4, uint8_t(cyl));
  out(5, uint8_t(cyl >> 8));
}

uint8_t ChipRig::wait() {
  for (int i = 0; i < 1000; ++i) {
    uint8_t s = in(7);
    if (!(s & Controller::kStBusy)) return s;
  }
  throw std::runtime_error("the controller stays busy");
}

uint8_t ChipRig::restore() {
  load(0, 0, 0);
  out(7, 0x1F);
  return wait();
}

uint8_t ChipRig::seek(int cyl) {
  load(cyl, 0, 0);
  out(7, 0x70);
  return wait();
}

uint8_t ChipRig::format(int cyl, int head, const std::array<SectorId, kSectorsPerTrack>& ids, int count) {
  load(cyl, head, 0);
  out(2, uint8_t(count));
  out(3, 14);
  out(7, 0x50);
  for (int i = 0; i < kSectorSize; ++i) {
    int k = i / 2;
    out(0, k < kSectorsPerTrack ? (i % 2 ? ids[k].sec : ids[k].flag) : 0);
  }
  return wait();
}

uint8_t ChipRig::write(int cyl, int head, int sec, const std::vector<uint8_t>& data) {
  load(cyl, head, sec);
  out(7, 0x30);
  for (int i = 0; i < kSectorSize; ++i) out(0, data.at(size_t(i)));
  return wait();
}

ReadResult ChipRig::read(int cyl, int head, int sec) {
  load(cyl, head, sec);
  out(7, 0x20);
  ReadResult r;
  wait();
  r.data.resize(kSectorSize);
  for (auto& b : r.data) b = in(0);
  r.status = in(7);
  r.error = in(1);
  return r;
}

uint8_t ChipRig::scan(int head, int* sec) {
  out(6, uint8_t(0xA0 | head));
  out(7, 0x40);
  uint8_t s = wait();
  *sec = in(3);
  return s;
}

int ChipRig::ilvdist(int head, int a, int b) {
  int count = 0;
  for (int target : {a, b}) {
    count = 0;
    for (;;) {
      if (count == 16) return 0;
      int sec = -1;
      uint8_t s = scan(head, &sec);
      if ((s & Controller::kStErr) && !(in(1) & Controller::kErBadBlock)) return 0;
      ++count;
      if (sec == target) break;
    }
  }
  return count;
}

} // namespace rz::test
