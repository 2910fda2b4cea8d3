// The bus window: successive accesses of one port stream through a buffer
// without reaching the implementation; everything else reaches it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/portbus.h"

namespace rz {
namespace {

class WindowBus final : public PortBus {
 public:
  explicit WindowBus(uint16_t port) { win_port_ = port; }
  void open_read(int n) { win_.rd = buf, win_.rd_end = buf + n; }
  void open_write(int n) { win_.wr = buf, win_.wr_end = buf + n; }
  Latch& latch() { return latch_; }

  uint8_t buf[4] = {10, 11, 12, 13};
  std::string log;

 protected:
  uint8_t port_in(uint16_t port) override {
    log += "in " + std::to_string(port) + ";";
    return 0xEE;
  }
  void port_out(uint16_t port, uint8_t v) override {
    log += "out " + std::to_string(port) + "=" + std::to_string(v) + ";";
  }
  void window_filled() override { log += "filled;"; }
  // Hands a string read over in pieces of `piece` bytes (0: the bus's own
  // one byte at a time), numbering the bytes from 100.
  size_t port_ins(uint16_t port, uint8_t* b, size_t n) override {
    if (piece == 0) return PortBus::port_ins(port, b, n);
    const size_t k = std::min(n, piece);
    for (size_t i = 0; i < k; ++i) b[i] = uint8_t(next++);
    log += "ins " + std::to_string(k) + ";";
    return k;
  }

 public:
  size_t piece = 0;
  int next = 100;
};

TEST(PortBus, AReadWindowGivesItsBytesThenTheImplementationAnswers) {
  WindowBus bus(0x300);
  bus.open_read(3);
  EXPECT_EQ(bus.in(0x301), 0xEE); // another port is never the window's
  std::vector<int> got;
  for (int i = 0; i < 4; ++i) got.push_back(bus.in(0x300));
  EXPECT_EQ(got, (std::vector<int>{10, 11, 12, 0xEE}));
  EXPECT_EQ(bus.log, "in 769;in 768;");
}

TEST(PortBus, AWriteWindowSaysWhenItsLastByteHasArrived) {
  WindowBus bus(0x300);
  bus.open_write(2);
  bus.out(0x300, 1);
  EXPECT_EQ(bus.log, "");
  bus.out(0x307, 9);
  bus.out(0x300, 2);
  bus.out(0x300, 3); // past the window
  EXPECT_EQ(bus.log, "out 775=9;filled;out 768=3;");
  EXPECT_EQ(bus.buf[0], 1);
  EXPECT_EQ(bus.buf[1], 2);
}

TEST(PortBus, WithNoWindowEveryAccessReachesTheImplementation) {
  WindowBus bus(0xFFFF);
  bus.in(0xFFFF);
  bus.out(0xFFFF, 1);
  EXPECT_EQ(bus.log, "in 65535;out 65535=1;");
}

// The string forms against n single accesses: the same bytes, the same
// calls into the implementation, the same window left, whether the
// transfer falls inside the window, runs past its end or finds none.
TEST(PortBus, StringTransfersDoWhatTheSingleAccessesDo) {
  struct Row {
    const char* name;
    uint16_t window_port;
    int window, n;
  };
  const Row rows[] = {
      {"inside the window", 0x300, 4, 3},
      {"exactly the window", 0x300, 4, 4},
      {"past the window's end", 0x300, 2, 4},
      {"no window open", 0x300, 0, 3},
      {"a bus without a window", 0xFFFF, 0, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WindowBus one(row.window_port), str(row.window_port);
    one.open_read(row.window), str.open_read(row.window);
    uint8_t a[4] = {}, b[4] = {};
    for (int i = 0; i < row.n; ++i) a[i] = one.in(0x300);
    str.ins(0x300, b, size_t(row.n));
    EXPECT_EQ(std::vector<uint8_t>(a, a + 4), std::vector<uint8_t>(b, b + 4));
    EXPECT_EQ(str.log, one.log);
    EXPECT_EQ(str.in(0x300), one.in(0x300)); // the window is left where the loop leaves it

    WindowBus wone(row.window_port), wstr(row.window_port);
    wone.open_write(row.window), wstr.open_write(row.window);
    const uint8_t data[4] = {1, 2, 3, 4};
    for (int i = 0; i < row.n; ++i) wone.out(0x300, data[i]);
    wstr.outs(0x300, data, size_t(row.n));
    EXPECT_EQ(wstr.log, wone.log); // "filled" once, at the same place
    EXPECT_EQ(std::vector<uint8_t>(wstr.buf, wstr.buf + 4), std::vector<uint8_t>(wone.buf, wone.buf + 4));
  }
}

// The latch over eight ports: the bus answers what its masks name itself;
// a write that changes a watched bit, and every other access, reach the
// implementation.
TEST(PortBus, TheLatchAnswersWhatItsMasksNameAndNothingElse) {
  WindowBus bus(0x300);
  PortBus::Latch& l = bus.latch();
  l.base = 0x300;
  l.reads = 0x84;  // offsets 2 and 7
  l.writes = 0x44; // offsets 2 and 6
  l.val[2] = 5, l.val[6] = 0xA0, l.val[7] = 0x50;
  l.watch[6] = 0x10;
  EXPECT_EQ(bus.in(0x307), 0x50);
  EXPECT_EQ(bus.in(0x302), 5);
  bus.out(0x302, 9);
  EXPECT_EQ(bus.in(0x302), 9);
  bus.out(0x306, 0xA3); // the watched bit stays as it was
  EXPECT_EQ(l.val[6], 0xA3);
  EXPECT_EQ(bus.log, "");
  bus.out(0x306, 0xB3); // it changes
  EXPECT_EQ(l.val[6], 0xA3);
  EXPECT_EQ(bus.in(0x306), 0xEE); // latched for writes only
  bus.out(0x307, 0x20);           // for reads only
  EXPECT_EQ(bus.in(0x2FF), 0xEE);
  EXPECT_EQ(bus.in(0x308), 0xEE);
  uint8_t b[3] = {};
  bus.ins(0x307, b, 3); // a string read of a latched port: its byte each time
  EXPECT_EQ(std::vector<uint8_t>(b, b + 3), (std::vector<uint8_t>{0x50, 0x50, 0x50}));
  EXPECT_EQ(bus.log, "out 774=179;in 774;out 775=32;in 767;in 776;");
}

// A hold: every read of the eight ports gives the held byte, the
// window's port too, until the count runs out; then the mask `after`
// answers, and the window goes on where it was.
TEST(PortBus, AHoldGivesEveryReadItsByteThenTheLatchAnswers) {
  WindowBus bus(0x300);
  PortBus::Latch& l = bus.latch();
  l.base = 0x300;
  l.val[7] = 0x58;
  l.hold = 3, l.held = 0x80, l.after = 0x80;
  bus.open_read(4);
  EXPECT_EQ(bus.in(0x307), 0x80);
  EXPECT_EQ(bus.in(0x300), 0x80);
  uint8_t b[2] = {};
  bus.ins(0x300, b, 2); // the last held read, then the window's first byte
  EXPECT_EQ(std::vector<uint8_t>(b, b + 2), (std::vector<uint8_t>{0x80, 10}));
  EXPECT_EQ(bus.in(0x307), 0x58);
  EXPECT_EQ(bus.in(0x308), 0xEE); // outside the eight
  EXPECT_EQ(bus.log, "in 776;");
}

// Past the window a string read goes to the implementation, which may
// hand it over in pieces.
TEST(PortBus, AStringReadPastTheWindowTakesTheImplementationsPieces) {
  WindowBus bus(0x300);
  bus.piece = 3;
  bus.open_read(2);
  uint8_t b[9] = {};
  bus.ins(0x300, b, 9);
  EXPECT_EQ(std::vector<uint8_t>(b, b + 9), (std::vector<uint8_t>{10, 11, 100, 101, 102, 103, 104, 105, 106}));
  EXPECT_EQ(bus.log, "ins 3;ins 3;ins 1;");
}

} // namespace
} // namespace rz
