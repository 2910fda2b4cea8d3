// The port bus: the only way the program reaches the controller.
//
// Every sector byte is one in() or out() call, so these two are inline and
// not virtual. A bus implementation may open a window on one port: while
// it is open, successive reads of that port take the next bytes of a
// buffer, or successive writes fill one, with no call into the
// implementation (as a controller's sector buffer behind its data
// register). Every other access, and the byte after the window, goes to
// the implementation. A bus that drives real ports never opens one.
//
// It may also keep a latch over eight ports from a base: the bytes their
// plain reads give and their plain writes store, answered by the bus
// itself while the implementation says so (as a chip's task file, whose
// registers hold what was written until a command comes). Whatever the
// latch does not take goes to the implementation.
//
// ins() and outs() are the string forms (as rep insb and rep outsb): n
// accesses of one port, in order, with the same effect as n calls of
// in() or out(). The part that falls in the window is one copy; the
// implementation may take the rest in pieces (port_ins).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace rz {

// The I/O ports of the machine, byte-wide; the controller's eight are at hpbase.
class PortBus {
 public:
  // The open transfer of the window port: the host reads [rd, rd_end) or
  // writes [wr, wr_end); both empty when none is open.
  struct Window {
    uint8_t* rd = nullptr;
    uint8_t* rd_end = nullptr;
    uint8_t* wr = nullptr;
    uint8_t* wr_end = nullptr;
  };
  // Eight ports from base: a read of base + k takes val[k] when bit k of
  // reads is set; a write stores into val[k] when bit k of writes is set
  // and the write changes no bit of watch[k]. The implementation keeps
  // the masks and the bytes right; both masks empty: nothing is latched.
  // The latch comes before the window: it never takes the window's port.
  // A hold (a chip busy for so many reads): while hold is above 0, every
  // read of the eight ports that the reads mask does not take gives held
  // and counts one down, the window's too; the one that ends it puts the
  // mask `after` in place.
  struct Latch {
    uint16_t base = 0;
    uint8_t reads = 0, writes = 0;
    uint8_t val[8] = {};
    uint8_t watch[8] = {};
    uint32_t hold = 0;
    uint8_t held = 0, after = 0;
  };

  virtual ~PortBus() = default;

  // A failure of the host under the machine behind the ports (an emulated
  // disk's image file that could not be read or written) during the last
  // command, as one line "FILE: what: cause", taken once; empty when there
  // was none. That command has ended with an error in its status (a write
  // fault, uncorrectable data), the error a drive would show. Real ports
  // have no host under them.
  virtual std::string take_host_fault() { return {}; }

  // A byte read from the port (inb).
  uint8_t in(uint16_t port) {
    const uint16_t off = uint16_t(port - latch_.base);
    if (off < 8) {
      if (latch_.reads >> off & 1) return latch_.val[off];
      if (latch_.hold) return held();
    }
    if (port == win_port_ && win_.rd != win_.rd_end) return *win_.rd++;
    return port_in(port);
  }
  // A byte written to the port (outb); the last byte of a window calls window_filled.
  void out(uint16_t port, uint8_t value) {
    const uint16_t off = uint16_t(port - latch_.base);
    if (off < 8 && (latch_.writes >> off & 1) && !((latch_.val[off] ^ value) & latch_.watch[off])) {
      latch_.val[off] = value;
      return;
    }
    if (port == win_port_ && win_.wr != win_.wr_end) {
      *win_.wr++ = value;
      if (win_.wr == win_.wr_end) window_filled();
      return;
    }
    port_out(port, value);
  }
  // n bytes read from the port into buf (rep insb).
  void ins(uint16_t port, uint8_t* buf, size_t n) {
    while (n) {
      if (port == win_port_ && win_.rd != win_.rd_end && !latch_.hold) {
        const size_t k = std::min(n, size_t(win_.rd_end - win_.rd));
        std::memcpy(buf, win_.rd, k);
        win_.rd += k, buf += k, n -= k;
      } else {
        const size_t k = port_ins(port, buf, n);
        buf += k, n -= k;
      }
    }
  }
  // n bytes of buf written to the port (rep outsb).
  void outs(uint16_t port, const uint8_t* buf, size_t n) {
    while (n) {
      if (port == win_port_ && win_.wr != win_.wr_end) {
        const size_t k = std::min(n, size_t(win_.wr_end - win_.wr));
        std::memcpy(win_.wr, buf, k);
        win_.wr += k, buf += k, n -= k;
        if (win_.wr == win_.wr_end) window_filled();
      } else {
        out(port, *buf++), --n;
      }
    }
  }

 protected:
  virtual uint8_t port_in(uint16_t port) = 0;
  virtual void port_out(uint16_t port, uint8_t value) = 0;
  // Reads from the port outside the window: the first k of the n bytes
  // (1 <= k <= n) into buf, as k calls of in() would; gives k.
  virtual size_t port_ins(uint16_t port, uint8_t* buf, size_t) {
    *buf = in(port);
    return 1;
  }
  // The last byte of a write window has arrived.
  virtual void window_filled() {}
  // A read under the latch's hold.
  uint8_t held() {
    if (--latch_.hold == 0) latch_.reads = latch_.after;
    return latch_.held;
  }

  Window win_;
  Latch latch_;
  uint16_t win_port_ = 0xFFFF; // no window: no port of ours is 0xFFFF
};

} // namespace rz
