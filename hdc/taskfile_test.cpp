#include "hdc/taskfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/unwind.h"
#include "tests/support/fakebus.h"

namespace rz {
namespace {

using test::BusRig;

constexpr uint16_t kSentinel = 0x0BAD; // a value no routine sets
constexpr uint64_t kBusyOk = kBusyRise + 2; // a controller that never shows busy

TEST(Hdload, LoadsPositionRegistersInOrderAndSendsNoCommand) {
  BusRig r;
  r.bus.steady(kCsr, 0x50);
  r.st.curunit = 1;
  uint16_t err = kSentinel;
  ASSERT_EQ(hdload(r.st, chs{0x2A7, 5, 9}, err), 1);
  EXPECT_EQ(err, 0);
  using A = test::FakeBus::Access;
  std::vector<A> want = {
      {true, 0x306, 0xB5, 1}, {true, 0x303, 9, 1}, {true, 0x304, 0xA7, 1}, {true, 0x305, 0x02, 1},
      {false, 0x307, 0x50, 1}};
  ASSERT_EQ(r.bus.log().size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(r.bus.log()[i].write, want[i].write) << i;
    EXPECT_EQ(r.bus.log()[i].port, want[i].port) << i;
    EXPECT_EQ(r.bus.log()[i].value, want[i].value) << i;
  }
}

TEST(Hdload, ReadyIsTestedBeforeWriteFault) {
  struct Case {
    uint8_t status;
    int ok;
    uint16_t code;
  };
  const Case cases[] = {
      {0x50, 1, 0},      {0x40, 1, 0},      {0x10, 0, 0x8002}, {0x00, 0, 0x8002},
      {0x30, 0, 0x8002}, {0x70, 0, 0x8005}, {0x65, 0, 0x8005},
  };
  for (const Case& c : cases) {
    BusRig r;
    r.bus.steady(kCsr, c.status);
    uint16_t err = kSentinel;
    EXPECT_EQ(hdload(r.st, chs{}, err), c.ok) << std::hex << int(c.status);
    EXPECT_EQ(err, c.code) << std::hex << int(c.status);
    EXPECT_TRUE(r.bus.commands().empty());
    EXPECT_EQ(r.bus.writes(kErr) + r.bus.writes(kSc), 0u); // neither precomp nor count
  }
}

TEST(Hdstat, FirstMatchingRuleGivesTheCode) {
  struct Case {
    uint8_t status;
    uint8_t err;
    uint16_t want;
  };
  const Case cases[] = {
      // Write fault before not ready before corrected before error.
      {0x61, 0x10, 0x8005},
      {0x21, 0x10, 0x8005},
      {0x05, 0x10, 0x8002},
      {0x45, 0x40, 7},
      {0x44, 0x00, 7},
      // The error register table, searched in its order.
      {0x41, 0x50, 11},
      {0x41, 0x20, 11},
      {0x41, 0x81, 13},
      {0x41, 0x06, 0x800A},
      {0x41, 0x03, 0x8009},
      {0x41, 0x40, 12},
      {0x41, 0x01, 8},
      // Error bit with none of the table's bits: an error to stop on.
      {0x41, 0x00, 0x800A},
      {0x41, 0x08, 0x800A},
      // Nothing wrong: hderrno stays as it was.
      {0x50, 0x10, kSentinel},
      {0x58, 0xFF, kSentinel},
  };
  for (const Case& c : cases) {
    BusRig r;
    r.bus.steady(kCsr, c.status).steady(kErr, c.err);
    uint16_t err = kSentinel;
    hdstat(r.st, err);
    EXPECT_EQ(err, c.want) << std::hex << "status " << int(c.status) << " err " << int(c.err);
    EXPECT_EQ(r.bus.reads(kCsr), 1u);
  }
}

struct Span {
  uint8_t value;
  uint64_t times;
};

TEST(Hdbusy, CountsReadsAndTimesOut) {
  struct Case {
    const char* what;
    std::vector<Span> queued;
    uint8_t steady;
    uint64_t reads;
    bool timedout;
  };
  const Case cases[] = {
      {"busy never rises", {}, 0x50, kBusyOk, false},
      {"busy at once, clear at once", {{0x80, 1}}, 0x50, 3, false},
      {"busy rises after three reads", {{0x50, 3}, {0x80, 2}}, 0x50, 7, false},
      {"clear on the last read allowed", {{0x80, 1 + kPoll - 1}}, 0x50, 1 + kPoll + 1, false},
      {"clear one read too late", {{0x80, 1 + kPoll}}, 0x50, 1 + kPoll + 1, true},
      {"busy never falls", {}, 0x80, 1 + kPoll + 1, true},
  };
  for (const Case& c : cases) {
    BusRig r;
    for (const Span& q : c.queued) r.bus.queue(kCsr, q.value, q.times);
    r.bus.steady(kCsr, c.steady);
    bool to = !c.timedout;
    hdbusy(r.st, &to); // no error code: only hdwait gives one
    EXPECT_EQ(r.bus.reads(kCsr), c.reads) << c.what;
    EXPECT_EQ(to, c.timedout) << c.what;
    EXPECT_EQ(r.bus.accesses(), c.reads) << c.what; // nothing but status reads
  }
}

TEST(Hdbusy, GivesTheReadAfterTheWait) {
  BusRig r;
  r.bus.queue(kCsr, 0x50, kBusyOk - 1).steady(kCsr, 0x51);
  bool to = true;
  EXPECT_EQ(hdbusy(r.st, &to), 0x51);
  EXPECT_FALSE(to);
}

TEST(Hdwait, SetsNotReadyOnlyOnTimeOut) {
  struct Case {
    uint8_t steady;
    bool timedout;
    uint16_t code;
  };
  for (const Case& c : {Case{0x50, false, kSentinel}, Case{0x80, true, 0x8002}}) {
    BusRig r;
    r.bus.steady(kCsr, c.steady);
    uint16_t err = kSentinel;
    bool to = !c.timedout;
    EXPECT_EQ(hdwait(r.st, &to, err), c.steady);
    EXPECT_EQ(to, c.timedout);
    EXPECT_EQ(err, c.code);
  }
}

TEST(Hdseekwait, BusyWaitsThenSeekComplete) {
  constexpr uint64_t kBusyTimeout = 1 + kPoll + 1;
  struct Case {
    const char* what;
    std::vector<Span> queued;
    uint8_t steady;
    int ok;
    uint16_t code;
    uint64_t reads;
  };
  const Case cases[] = {
      {"done at once", {}, 0x50, 1, kSentinel, kBusyOk + 1},
      {"five busy waits time out, the sixth ends", {{0x80, 5 * kBusyTimeout}}, 0x50, 1, kSentinel,
       5 * kBusyTimeout + kBusyOk + 1},
      {"six busy waits time out", {}, 0x80, 0, 0x8002, 6 * kBusyTimeout},
      {"seek complete on the last read allowed", {{0x40, kBusyOk + kPoll - 1}}, 0x50, 1, kSentinel,
       kBusyOk + kPoll},
      {"seek complete never seen", {}, 0x40, 0, 0x8004, kBusyOk + kPoll},
      // An error at the end of a seek is not decoded here.
      {"error bit ignored", {}, 0x51, 1, kSentinel, kBusyOk + 1},
  };
  for (const Case& c : cases) {
    BusRig r;
    for (const Span& q : c.queued) r.bus.queue(kCsr, q.value, q.times);
    r.bus.steady(kCsr, c.steady);
    uint16_t err = kSentinel;
    EXPECT_EQ(hdseekwait(r.st, err), c.ok) << c.what;
    EXPECT_EQ(err, c.code) << c.what;
    EXPECT_EQ(r.bus.reads(kCsr), c.reads) << c.what;
    EXPECT_EQ(r.bus.reads(kErr), 0u) << c.what;
  }
}

TEST(Hdname, NamesByIndexWithoutTheFatalBit) {
  struct Case {
    uint16_t code;
    const char* name;
  };
  const Case cases[] = {
      {0, "No"},
      {1, "Controller timeout"},
      {0x8002, "Drive not ready"},
      {3, "DRQ timeout"},
      {0x8004, "Seek"},
      {0x8005, "Write fault"},
      {6, "Write protect"},
      {7, "Correctable data"},
      {8, "Data Address Mark not found"},
      {0x8009, "Restore"},
      {0x800A, "Command abort"},
      {11, "Record not found"},
      {12, "Uncorrectable data"},
      {13, "Bad block detect"},
  };
  for (const Case& c : cases) EXPECT_STREQ(hdname(c.code), c.name) << std::hex << c.code;
  EXPECT_STREQ(hdname(0x8040), "Unknown"); // no name outside the table
}

TEST(Hderror, ReportsAndUnwindsOnlyWithAbortAndAFatalCode) {
  const std::string dump =
      "hpdat\thperr\thpsc\thpsec\thpcl\thpch\thpsdh\thpcsr\n"
      "000h\t010h\t011h\t003h\t0a0h\t001h\t0a0h\t050h\n";
  struct Case {
    uint16_t code;
    int16_t abort;
    const char* first;
    bool unwinds;
  };
  const Case cases[] = {
      {0x8004, 0, "\aSeek error\n", false},
      {0x8004, 1, "\aSeek error\n", true},
      {0x8002, 1, "\aDrive not ready error\n", true},
      {0x8005, 1, "\aWrite fault error\n", true},
      {0x8009, 1, "\aRestore error\n", true},
      {0x800A, 0, "\aCommand abort error\n", false},
      {0x800A, 1, "\aCommand abort error\n", true},
      {12, 1, "\aUncorrectable data error\n", false},
      {7, 1, "\aCorrectable data error\n", false},
      {13, 1, "\aBad block detect error\n", false},
      {0, 1, "\aNo error\n", false},
  };
  for (const Case& c : cases) {
    BusRig r;
    const uint8_t regs[8] = {0x00, 0x10, 0x11, 0x03, 0xA0, 0x01, 0xA0, 0x50};
    for (int i = 0; i < 8; ++i) r.bus.steady(i, regs[i]);
    const uint16_t err = c.code;
    bool unwound = false;
    try {
      hderror(r.st, err, c.abort);
    } catch (const Unwind& u) {
      unwound = true;
      EXPECT_EQ(u.code, 2);
    }
    EXPECT_EQ(unwound, c.unwinds) << std::hex << c.code;
    std::string want = std::string(c.first) + dump + (c.unwinds ? "** Aborting **\n" : "");
    EXPECT_EQ(r.con.err(), want) << std::hex << c.code;
    EXPECT_EQ(r.con.out(), "");
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.bus.reads(i), 1u) << "register " << i;
    EXPECT_EQ(r.bus.strays(), 0u);
    EXPECT_EQ(err, c.code);
  }
}

} // namespace
} // namespace rz
