// A scripted, recording port bus: what a controller that misbehaves in ways
// no disk does looks like from the program's side.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "commands/state.h"
#include "platform/portbus.h"
#include "tests/support/fakes.h"

namespace rz::test {

// Sets the program's eight port addresses from a base, as set-up does.

class FakeBus : public PortBus {
 public:
  explicit FakeBus(uint16_t base = 0x300);

  uint8_t port_in(uint16_t port) override;
  void port_out(uint16_t port, uint8_t value) override;

  // Reads of register `reg` (offset 0..7) give the queued values in order,
  // each `times` times, and then the register's steady value.
  FakeBus& queue(uint16_t reg, uint8_t value, uint64_t times = 1);
  FakeBus& queue(uint16_t reg, const std::vector<uint8_t>& values);
  // The value once the queue is empty; 0xFF (an empty bus) to begin with.
  FakeBus& steady(uint16_t reg, uint8_t value);
  // Once its queue is empty the register reads back the last byte written.
  FakeBus& latch(uint16_t reg);
  // Drops what is still queued for the register.
  FakeBus& unqueue(uint16_t reg);

  // A failure of the host the machine would tell of after the command,
  // taken by the next ask.
  std::string host_fault;
  std::string take_host_fault() override { return std::exchange(host_fault, {}); }

  // Called after every write with the register offset and the byte, to
  // script the controller's answer to a command.
  std::function<void(FakeBus&, uint16_t reg, uint8_t value)> on_write;

  // One access. Consecutive reads of one port that give the same byte are
  // folded into one entry with a count.
  struct Access {
    bool write;
    uint16_t port; // absolute
    uint8_t value;
    uint64_t count;
  };
  const std::vector<Access>& log() const { return log_; }
  void clear_log();

  uint64_t reads(uint16_t reg) const { return reads_[reg & 7]; }
  uint64_t writes(uint16_t reg) const;
  uint64_t accesses() const; // every read and write, strays included
  uint64_t strays() const { return strays_; } // accesses outside base..base+7
  // The bytes written to a register, in order; commands() for hpcsr.
  std::vector<uint8_t> written(uint16_t reg) const;
  std::vector<uint8_t> commands() const { return written(7); }

 private:
  struct Queued {
    uint8_t value;
    uint64_t left;
  };
  struct Reg {
    std::deque<Queued> q;
    uint8_t steady = 0xFF;
    bool latch = false;
  };
  void record(bool write, uint16_t port, uint8_t value);

  uint16_t base_;
  Reg regs_[8];
  uint64_t reads_[8] = {};
  uint64_t strays_ = 0;
  std::vector<Access> log_;
};

// A State wired to a fresh FakeBus at 0x300 and a recording console, with
// the register values of a restored unit (sdhbits 0xA0, 17 sectors, gap 14).
struct BusRig {
  BusRig();
  BusRig(const BusRig&) = delete;
  BusRig& operator=(const BusRig&) = delete;

  FakeBus bus;
  ScriptConsole con;
  FakeBreak brk;
  State st;
};

} // namespace rz::test
