#include "tests/support/fakebus.h"

namespace rz::test {

FakeBus::FakeBus(uint16_t base) : base_(base) {}

void FakeBus::record(bool write, uint16_t port, uint8_t value) {
  if (!write && !log_.empty()) {
    Access& last = log_.back();
    if (!last.write && last.port == port && last.value == value) {
      ++last.count;
      return;
    }
  }
  log_.push_back({write, port, value, 1});
}

uint8_t FakeBus::port_in(uint16_t port) {
  uint16_t off = static_cast<uint16_t>(port - base_);
  if (off > 7) {
    ++strays_;
    record(false, port, 0xFF);
    return 0xFF;
  }
  Reg& r = regs_[off];
  uint8_t v = r.steady;
  if (!r.q.empty()) {
    v = r.q.front().value;
    if (--r.q.front().left == 0) r.q.pop_front();
  }
  ++reads_[off];
  record(false, port, v);
  return v;
}

void FakeBus::port_out(uint16_t port, uint8_t value) {
  uint16_t off = static_cast<uint16_t>(port - base_);
  record(true, port, value);
  if (off > 7) {
    ++strays_;
    return;
  }
  if (regs_[off].latch) regs_[off].steady = value;
  if (on_write) on_write(*this, off, value);
}

FakeBus& FakeBus::queue(uint16_t reg, uint8_t value, uint64_t times) {
  if (times > 0) regs_[reg & 7].q.push_back({value, times});
  return *this;
}

FakeBus& FakeBus::queue(uint16_t reg, const std::vector<uint8_t>& values) {
  for (uint8_t v : values) queue(reg, v);
  return *this;
}

FakeBus& FakeBus::steady(uint16_t reg, uint8_t value) {
  regs_[reg & 7].steady = value;
  return *this;
}

FakeBus& FakeBus::latch(uint16_t reg) {
  regs_[reg & 7].latch = true;
  return *this;
}

FakeBus& FakeBus::unqueue(uint16_t reg) {
  regs_[reg & 7].q.clear();
  return *this;
}

void FakeBus::clear_log() {
  log_.clear();
  for (uint64_t& n : reads_) n = 0;
  strays_ = 0;
}

uint64_t FakeBus::writes(uint16_t reg) const {
  uint64_t n = 0;
  for (const Access& a : log_)
    if (a.write && a.port == base_ + (reg & 7)) ++n;
  return n;
}

uint64_t FakeBus::accesses() const {
  uint64_t n = 0;
  for (const Access& a : log_) n += a.count;
  return n;
}

std::vector<uint8_t> FakeBus::written(uint16_t reg) const {
  std::vector<uint8_t> out;
  for (const Access& a : log_)
    if (a.write && a.port == base_ + (reg & 7)) out.push_back(a.value);
  return out;
}

BusRig::BusRig() {
  setports(st, 0x300);
  st.bus = &bus;
  st.con = &con;
  st.brk = &brk;
  st.sdhbits = 0xA0;
  st.maxsec = 16;
  st.gapreg = 14;
}

} // namespace rz::test
