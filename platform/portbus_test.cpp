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

} // namespace
} // namespace rz
