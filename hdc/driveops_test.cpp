// Drive operations against a scripted port bus: the misbehaviour and the
// exact traffic that a disk cannot show.
#include "hdc/driveops.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hdc/ilv.h"
#include "hdc/taskfile.h"
#include "base/unwind.h"
#include "tests/support/fakebus.h"
#include "tests/support/ilvdist.h"

namespace rz {
namespace {

using test::BusRig;
using test::FakeBus;

constexpr uint8_t kIdle = 0x50; // ready and seek complete, busy never rises

// After the command byte `cmd`, the status and error registers read
// `status` and `err` (a controller finishing the command that way).
void answer(FakeBus& bus, uint8_t cmd, uint8_t status, uint8_t err = 0) {
  bus.on_write = [=](FakeBus& b, uint16_t reg, uint8_t v) {
    if (reg == kCsr && v == cmd) b.steady(kCsr, status).steady(kErr, err);
  };
}

// The log entries that follow the first write of `value` to register `reg`.
std::vector<FakeBus::Access> after_write(const FakeBus& bus, uint16_t reg, uint8_t value) {
  const auto& log = bus.log();
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i].write && log[i].port == 0x300 + reg && log[i].value == value)
      return {log.begin() + i + 1, log.end()};
  return {};
}

TEST(Hdtest, AnswersOnlyWhenTheComplementReadsBack) {
  struct Case {
    const char* what;
    std::function<void(FakeBus&)> wire;
    int want;
  };
  const Case cases[] = {
      {"a cylinder register that holds what is written",
       [](FakeBus& b) { b.steady(kCl, 0x5A).latch(kCl).steady(kCsr, kIdle); }, 0},
      {"nothing at the ports", [](FakeBus&) {}, 1},
      {"a register that ignores writes", [](FakeBus& b) { b.steady(kCl, 0x5A).steady(kCsr, kIdle); }, 1},
      {"a controller that stays busy", [](FakeBus& b) { b.steady(kCl, 0x00).latch(kCl).steady(kCsr, 0x80); }, 0},
  };
  for (const Case& c : cases) {
    BusRig r;
    c.wire(r.bus);
    EXPECT_EQ(hdtest(r.st), c.want) << c.what;
    ASSERT_FALSE(r.bus.log().empty());
    EXPECT_TRUE(r.bus.log()[0].write && r.bus.log()[0].port == r.st.hpcsr && r.bus.log()[0].value == 0) << c.what;
    ASSERT_EQ(r.bus.written(kCl).size(), 1u) << c.what;
    EXPECT_EQ(r.bus.reads(kCl), 2u) << c.what;
    EXPECT_EQ(r.bus.strays(), 0u) << c.what;
  }
}

// An operation with its buffer; the error code in *err.
struct Op {
  const char* name;
  std::function<int(State&, uint8_t* buf, uint16_t* err)> run;
  std::vector<uint8_t> commands_on_failed_load;
};

const Op kLoadingOps[] = {
    {"hdrestore", [](State& st, uint8_t*, uint16_t* err) { return int(*err = hdrestore(st)); }, {0x00}},
    {"hdfmttrk", [](State& st, uint8_t*, uint16_t* err) { return int(*err = hdfmttrk(st, 0, 0, st.ilvtab)); }, {0x00}},
    {"hdwrite", [](State& st, uint8_t* buf, uint16_t* err) { return int(*err = hdwrite(st, chs{}, buf)); }, {}},
    {"hdread", [](State& st, uint8_t* buf, uint16_t* err) { return int(*err = hdread(st, chs{}, buf)); }, {}},
    {"ilvdist", [](State& st, uint8_t*, uint16_t* err) { return int(ilvdist(st, 0, 0, 3, 4, err)); }, {}},
    {"rdids",
     [](State& st, uint8_t*, uint16_t* err) {
       int16_t ids[3];
       return rdids(st, chs{}, ids, 3, err);
     },
     {}},
};

TEST(DriveOps, NothingIsSentAfterAFailedLoad) {
  struct Fault {
    uint8_t status;
    uint16_t code;
  };
  for (const Fault& f : {Fault{0x10, 0x8002}, Fault{0x30, 0x8002}, Fault{0x70, 0x8005}}) {
    for (const Op& op : kLoadingOps) {
      BusRig r;
      r.bus.steady(kCsr, f.status);
      std::vector<uint8_t> buf(512, 0xCC);
      uint16_t err = 0;
      int got = op.run(r.st, buf.data(), &err);
      const bool count = std::string(op.name) == "ilvdist" || std::string(op.name) == "rdids";
      EXPECT_EQ(got, count ? 0 : f.code) << op.name;
      EXPECT_EQ(err, f.code) << op.name;
      EXPECT_EQ(r.bus.commands(), op.commands_on_failed_load) << op.name;
      EXPECT_EQ(r.bus.reads(kCsr), 1u) << op.name; // the load's one status read
      EXPECT_EQ(r.bus.writes(kDat) + r.bus.reads(kDat), 0u) << op.name;
      EXPECT_EQ(r.bus.writes(kErr) + r.bus.writes(kSc), 0u) << op.name;
      EXPECT_EQ(buf, std::vector<uint8_t>(512, 0xCC)) << op.name;
    }
  }
}

TEST(Hdfmttrk, NoFormatAfterAFailedSeek) {
  struct Case {
    const char* what;
    uint8_t after_seek;
    uint16_t code;
  };
  const Case cases[] = {
      {"seek complete never seen", 0x40, 0x8004},
      {"busy never falls", 0x80, 0x8002},
  };
  for (const Case& c : cases) {
    BusRig r;
    r.bus.steady(kCsr, kIdle);
    r.st.stepreg = 6;
    answer(r.bus, 0x76, c.after_seek);
    EXPECT_EQ(hdfmttrk(r.st, 0, 0, r.st.ilvtab), c.code) << c.what;
    EXPECT_EQ(r.bus.commands(), (std::vector<uint8_t>{0x00, 0x76})) << c.what;
    EXPECT_EQ(r.bus.writes(kDat) + r.bus.writes(kSc), 0u) << c.what;
  }
}

TEST(Hdfmttrk, SendsCountGapAndTheTableThenZeros) {
  BusRig r;
  r.bus.steady(kCsr, kIdle);
  r.st.stepreg = 3;
  mkilv(r.st, 7);
  r.st.ilvtab[4].flag = 0x80;
  r.st.ilvtab[17] = {0x80, 0x42}; // past the track: not sent
  EXPECT_EQ(hdfmttrk(r.st, 0x123, 2, r.st.ilvtab), 0);
  EXPECT_EQ(r.bus.commands(), (std::vector<uint8_t>{0x00, 0x73, 0x50}));
  EXPECT_EQ(r.bus.written(kSc), std::vector<uint8_t>{17});
  EXPECT_EQ(r.bus.written(kSec), (std::vector<uint8_t>{0, 14})); // the load's sector, then the gap
  EXPECT_EQ(r.bus.written(kCl), std::vector<uint8_t>{0x23});
  EXPECT_EQ(r.bus.written(kCh), std::vector<uint8_t>{0x01});
  EXPECT_EQ(r.bus.writes(kErr), 0u);

  // Interleave 7 from the index, sector 3 (fifth) flagged bad; zeros to
  // the end of the sector.
  std::vector<uint8_t> want{0x00, 0x00, 0x00, 0x05, 0x00, 0x0A, 0x00, 0x0F, 0x80, 0x03, 0x00, 0x08,
                            0x00, 0x0D, 0x00, 0x01, 0x00, 0x06, 0x00, 0x0B, 0x00, 0x10, 0x00, 0x04,
                            0x00, 0x09, 0x00, 0x0E, 0x00, 0x02, 0x00, 0x07, 0x00, 0x0C};
  want.resize(512, 0x00);
  EXPECT_EQ(r.bus.written(kDat), want);
  // The data follows the command byte with no status poll in between.
  auto rest = after_write(r.bus, kCsr, 0x50);
  ASSERT_GE(rest.size(), 512u);
  for (size_t i = 0; i < 512; ++i) ASSERT_TRUE(rest[i].write && rest[i].port == r.st.hpdat) << i;
}

// Write and format decode the status when it shows write fault, corrected
// or error, and not after a time-out.
TEST(DriveOps, CompletionStatusOfWriteAndFormat) {
  struct Op2 {
    const char* name;
    uint16_t (*run)(State&, uint8_t* buf);
    uint8_t cmd;
  };
  auto write = [](State& st, uint8_t* buf) { return hdwrite(st, chs{}, buf); };
  auto format = [](State& st, uint8_t*) { return hdfmttrk(st, 0, 0, st.ilvtab); };
  struct Case {
    uint8_t status;
    uint8_t err;
    uint16_t code;
  };
  const Case cases[] = {
      {0x50, 0x00, 0},      {0x58, 0xFF, 0},      {0x51, 0x10, 11},     {0x51, 0x80, 13},
      {0x51, 0x00, 0x800A}, {0x54, 0x00, 7},      {0x70, 0x00, 0x8005}, {0x71, 0x40, 0x8005},
      {0x80, 0x10, 0x8002},
      {0xC1, 0x10, 0x8002}, // busy never falls: the status is not decoded
  };
  for (const Op2& op : {Op2{"hdwrite", write, 0x30}, Op2{"hdfmttrk", format, 0x50}}) {
    for (const Case& c : cases) {
      BusRig r;
      r.bus.steady(kCsr, kIdle);
      std::vector<uint8_t> buf(512, 0x11);
      answer(r.bus, op.cmd, c.status, c.err);
      const uint16_t rc = op.run(r.st, buf.data());
      EXPECT_EQ(rc, c.code) << op.name << std::hex << " status " << int(c.status);
      EXPECT_EQ(r.bus.writes(kDat), 512u) << op.name;
      if (c.status & kStBusy) {
        EXPECT_EQ(r.bus.reads(kErr), 0u) << op.name;
      }
    }
  }
}

TEST(Hdwrite, SendsTheWholeBufferBeforeLookingAtTheStatus) {
  BusRig r;
  r.bus.steady(kCsr, kIdle);
  answer(r.bus, 0x30, 0x51, 0x40); // even a failing write takes all the data
  std::vector<uint8_t> buf(512);
  for (size_t i = 0; i < buf.size(); ++i) buf[i] = uint8_t(i * 7 + 1);
  EXPECT_EQ(hdwrite(r.st, chs{}, buf.data()), 12);
  EXPECT_EQ(r.bus.commands(), std::vector<uint8_t>{0x30});
  auto rest = after_write(r.bus, kCsr, 0x30);
  ASSERT_GE(rest.size(), 512u);
  for (size_t i = 0; i < 512; ++i) {
    ASSERT_TRUE(rest[i].write && rest[i].port == r.st.hpdat) << i;
    EXPECT_EQ(rest[i].value, buf[i]) << i;
  }
}

TEST(Hdread, TransfersBeforeTheDecodeAndKeepsTheBufferOnATimeOut) {
  struct Case {
    const char* what;
    uint8_t status;
    uint8_t err;
    uint16_t code;
    bool delivered;
    uint64_t status_reads; // load, wait, the one read after the data, decode
  };
  const Case cases[] = {
      {"good", 0x50, 0x00, 0, true, 1 + 22 + 1},
      {"corrected", 0x54, 0x00, 7, true, 1 + 22 + 1 + 1},
      {"uncorrectable", 0x51, 0x40, 12, true, 1 + 22 + 1 + 1},
      {"no data mark", 0x51, 0x01, 8, true, 1 + 22 + 1 + 1},
      {"write fault ignored by a read", 0x70, 0x00, 0, true, 1 + 22 + 1},
      {"time-out", 0x80, 0x00, 0x8002, false, 1 + 1 + kPoll + 1},
  };
  for (const Case& c : cases) {
    BusRig r;
    r.bus.steady(kCsr, kIdle);
    std::vector<uint8_t> data(512);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(255 - i);
    r.bus.queue(kDat, data);
    std::vector<uint8_t> buf(512, 0xCC);
    answer(r.bus, 0x20, c.status, c.err);
    EXPECT_EQ(hdread(r.st, chs{}, buf.data()), c.code) << c.what;
    EXPECT_EQ(buf, c.delivered ? data : std::vector<uint8_t>(512, 0xCC)) << c.what;
    EXPECT_EQ(r.bus.reads(kDat), c.delivered ? 512u : 0u) << c.what;
    EXPECT_EQ(r.bus.reads(kCsr), c.status_reads) << c.what;
    if (c.delivered) {
      // One run of data reads with no poll between, then the status.
      const auto& log = r.bus.log();
      size_t first = 0;
      while (first < log.size() && log[first].port != r.st.hpdat) ++first;
      ASSERT_LE(first + 512, log.size()) << c.what;
      for (size_t i = first; i < first + 512; ++i) ASSERT_FALSE(log[i].write || log[i].port != r.st.hpdat) << i;
      ASSERT_LT(first + 512, log.size()) << c.what;
      EXPECT_EQ(log[first + 512].port, r.st.hpcsr) << c.what;
    }
  }
}

constexpr const char* kHostFault = "d.img: cannot do it: No space left on device";

// A controller that ends command `cmd` with `status` and `err`, and a
// machine that then tells of a failure of its host when `fault` is set.
void failing(BusRig& r, std::vector<uint8_t>& buf, uint8_t cmd, uint8_t status, uint8_t err, bool fault) {
  r.bus.steady(kCsr, kIdle);
  buf.assign(512, 0x11);
  answer(r.bus, cmd, status, err);
  if (fault) r.bus.host_fault = kHostFault;
}

// The report's three lines (name, register names, dump) and what follows.
bool report_then(const std::string& err, const char* first, const std::string& rest) {
  if (err.rfind(first, 0) != 0) return false;
  size_t at = 0;
  for (int line = 0; line < 3; ++line) {
    if ((at = err.find('\n', at)) == std::string::npos) return false;
    ++at;
  }
  return err.substr(at) == rest;
}

// A transfer the host failed under: the report, the cause and the end of
// the command, before the caller sees a code it could take for a bad
// sector. Under a hold the code comes back, the cause follows the next
// report, and the end of the hold ends the command.
TEST(DriveOps, AHostFailureEndsTheCommandRightAfterItsReport) {
  struct Op {
    const char* name;
    uint16_t (*run)(State&, uint8_t* buf);
    uint8_t cmd, status, err;
    const char* first; // the report's first line
  };
  auto read = [](State& st, uint8_t* buf) { return hdread(st, chs{}, buf); };
  auto write = [](State& st, uint8_t* buf) { return hdwrite(st, chs{}, buf); };
  auto format = [](State& st, uint8_t*) { return hdfmttrk(st, 0, 0, st.ilvtab); };
  const Op ops[] = {
      {"hdread", read, 0x20, 0x51, 0x40, "\aUncorrectable data error\n"},
      {"hdwrite", write, 0x30, 0x70, 0x00, "\aWrite fault error\n"},
      {"hdfmttrk", format, 0x50, 0x70, 0x00, "\aWrite fault error\n"},
  };
  const std::string ending = "rivuzaz: " + std::string(kHostFault) + "\n** Aborting **\n";
  for (const Op& op : ops) {
    SCOPED_TRACE(op.name);
    for (bool held : {false, true}) {
      SCOPED_TRACE(held ? "held, then reported" : "at once");
      BusRig r;
      std::vector<uint8_t> buf;
      failing(r, buf, op.cmd, op.status, op.err, true);
      if (held) {
        EXPECT_THROW(hdheld(r.st,
                            [&] {
                              const uint16_t rc = op.run(r.st, buf.data());
                              EXPECT_NE(rc, 0);
                              EXPECT_EQ(r.con.err(), "");
                              hderror(r.st, rc, 0);
                              return 0;
                            }),
                     Unwind);
      } else {
        EXPECT_THROW(op.run(r.st, buf.data()), Unwind);
      }
      EXPECT_TRUE(report_then(r.con.err(), op.first, ending)) << r.con.err();
      EXPECT_EQ(r.st.hostfail, 1);
    }
  }
}

TEST(DriveOps, AHoldEndsTheCommandOnlyForAHostFailure) {
  const std::string ending = "rivuzaz: " + std::string(kHostFault) + "\n** Aborting **\n";
  {
    SCOPED_TRACE("no report before the hold's end: the cause there");
    BusRig r;
    std::vector<uint8_t> buf;
    failing(r, buf, 0x20, 0x51, 0x40, true);
    EXPECT_THROW(hdheld(r.st, [&] { return hdread(r.st, chs{}, buf.data()) == 0; }), Unwind);
    EXPECT_EQ(r.con.err(), ending);
  }
  {
    SCOPED_TRACE("a failure of the disk: the code, held or not");
    BusRig r;
    std::vector<uint8_t> buf;
    failing(r, buf, 0x20, 0x51, 0x40, false);
    EXPECT_EQ(hdread(r.st, chs{}, buf.data()), 12);
    EXPECT_EQ(hdheld(r.st, [&] { return int(hdread(r.st, chs{}, buf.data())); }), 12);
    EXPECT_EQ(r.con.err(), "");
    EXPECT_EQ(r.st.hostfail, 0);
  }
  {
    SCOPED_TRACE("a break inside the hold takes the held failure with it");
    BusRig r;
    std::vector<uint8_t> buf;
    failing(r, buf, 0x20, 0x51, 0x40, true);
    try {
      hdheld(r.st, [&]() -> int {
        hdread(r.st, chs{}, buf.data());
        throw Unwind{1};
      });
      ADD_FAILURE() << "the break did not get through";
    } catch (const Unwind& u) {
      EXPECT_EQ(u.code, 1);
    }
    hderror(r.st, 12, 0);
    EXPECT_EQ(r.con.err().find("rivuzaz:"), std::string::npos) << r.con.err();
    EXPECT_EQ(hdread(r.st, chs{}, buf.data()), 12); // neither held nor ended for any more
  }
}

TEST(Hdrestore, RestoresFastThenAtTheStepRate) {
  struct Case {
    const char* what;
    uint8_t fail_after; // the command after which seek complete never comes; 0 none
    uint16_t code;
    std::vector<uint8_t> commands;
  };
  const Case cases[] = {
      {"both restores complete", 0, 0, {0x00, 0x1F, 0x15}},
      {"the first restore fails", 0x1F, 0x8004, {0x00, 0x1F}},
      {"the second restore fails", 0x15, 0x8004, {0x00, 0x1F, 0x15}},
  };
  for (const Case& c : cases) {
    BusRig r;
    r.bus.steady(kCsr, kIdle);
    r.st.stepreg = 5;
    r.st.wpcreg = 0x26;
    r.st.curunit = 1;
    if (c.fail_after) answer(r.bus, c.fail_after, 0x40);
    EXPECT_EQ(hdrestore(r.st), c.code) << c.what;
    EXPECT_EQ(r.bus.commands(), c.commands) << c.what;
    EXPECT_EQ(r.bus.written(kErr), std::vector<uint8_t>{0x26}) << c.what;
    EXPECT_EQ(r.bus.written(kSdh), std::vector<uint8_t>{0xB0}) << c.what; // unit 1, head 0
    // Precompensation goes to the controller before the first restore.
    auto rest = after_write(r.bus, kErr, 0x26);
    ASSERT_FALSE(rest.empty());
    EXPECT_TRUE(rest[0].write && rest[0].port == r.st.hpcsr && rest[0].value == 0x1F) << c.what;
  }
}

// A track of IDs passing under the heads, answering scan ID commands one
// ID each, round and round.
struct ScriptedId {
  uint8_t sec;
  uint8_t status = kIdle;
  uint8_t err = 0;
};

void track(FakeBus& bus, std::vector<ScriptedId> ids) {
  auto next = std::make_shared<size_t>(0);
  bus.on_write = [ids, next](FakeBus& b, uint16_t reg, uint8_t v) {
    if (reg != kCsr || v != 0x40) return;
    const ScriptedId& id = ids[(*next)++ % ids.size()];
    b.steady(kCsr, id.status).steady(kErr, id.err).steady(kSec, id.sec);
  };
}

std::vector<ScriptedId> plain(std::vector<uint8_t> secs) {
  std::vector<ScriptedId> out;
  for (uint8_t s : secs) out.push_back({s});
  return out;
}

TEST(Ilvdist, CountsIdsFromAToB) {
  const ScriptedId bad5{5, 0x51, 0x80};  // error with the bad-block bit: counts
  const ScriptedId crc5{5, 0x51, 0x10};  // error without it: the scan ends
  const ScriptedId lost5{5, 0x80, 0x00}; // the wait times out: looked at anyway
  struct Case {
    const char* what;
    std::vector<ScriptedId> ids;
    int16_t want;
    size_t scans;
    uint16_t code;
  };
  std::vector<ScriptedId> a_last = plain({9, 10, 11, 12, 13, 14, 15, 16, 0, 1, 2, 5, 6, 7, 8, 3, 4});
  std::vector<ScriptedId> b_far = plain({3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0, 1, 2, 4});
  std::vector<ScriptedId> b_too_far = plain({3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0, 1, 2, 17, 4});
  const Case cases[] = {
      {"next ID", plain({3, 4}), 1, 2, 0},
      {"three apart", plain({0, 3, 1, 2, 4}), 3, 5, 0},
      {"bad-block ID counts", {{3}, bad5, {4}}, 2, 3, 0},
      {"bad-block ID as b", {{3}, {5}, {4, 0x51, 0x80}}, 2, 3, 0},
      {"error without bad block ends it", {{3}, crc5, {4}}, 0, 2, 0},
      {"a time-out does not end the scan", {{3}, lost5, {4}}, 2, 3, 0x8002},
      {"a is the 16th ID", a_last, 1, 16 + 1, 0},
      {"b 16 IDs after a", b_far, 16, 1 + 16, 0},
      {"b 17 IDs after a", b_too_far, 0, 1 + 16, 0},
      // The heads just passed a: it comes round again only at the 17th ID.
      {"a just passed", plain({4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0, 1, 2, 3}), 0, 16, 0},
  };
  for (const Case& c : cases) {
    BusRig r;
    r.bus.steady(kCsr, kIdle);
    track(r.bus, c.ids);
    uint16_t err = 0;
    EXPECT_EQ(ilvdist(r.st, 0, 0, 3, 4, &err), c.want) << c.what;
    EXPECT_EQ(r.bus.written(kSec), std::vector<uint8_t>{3}) << c.what; // the load's sector: a
    EXPECT_EQ(err, c.code) << c.what;
    EXPECT_EQ(r.bus.commands(), std::vector<uint8_t>(c.scans, 0x40)) << c.what; // no seek
    EXPECT_EQ(r.bus.writes(kSdh), 1u) << c.what;                                   // one load
  }
}

TEST(Scanid, GivesTheCountOfIdsRead) {
  BusRig r;
  r.bus.steady(kCsr, kIdle);
  track(r.bus, plain({7, 8, 9, 10}));
  int16_t n = -1;
  EXPECT_EQ(scanid(r.st, 10, &n), 1);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(r.bus.reads(kErr), 0u); // read only when the error bit is set
}

TEST(Rdids, OneScanForEachIdPassing) {
  const ScriptedId bad5{5, 0x51, 0x80};  // error with the bad-block bit: read
  const ScriptedId crc5{5, 0x51, 0x10};  // error without it: unreadable
  const ScriptedId lost5{5, 0x80, 0x00}; // the wait times out: unreadable
  struct Case {
    const char* what;
    std::vector<ScriptedId> ids;
    std::vector<int16_t> want;
  };
  const Case cases[] = {
      {"plain", plain({3, 4, 5, 6}), {3, 4, 5, 6}},
      {"bad-block ID", {{3}, bad5, {4}}, {3, 5, 4}},
      // An unreadable ID keeps its place: the later ones stay in their slots.
      {"error without bad block", {{3}, crc5, {4}}, {3, -1, 4}},
      {"time-out", {{3}, lost5, {4}}, {3, -1, 4}},
      {"round again", plain({7, 8}), {7, 8, 7, 8, 7}},
  };
  for (const Case& c : cases) {
    BusRig r;
    r.bus.steady(kCsr, kIdle);
    track(r.bus, c.ids);
    std::vector<int16_t> got(c.want.size(), 99);
    EXPECT_EQ(rdids(r.st, chs{}, got.data(), int(got.size())), 1) << c.what;
    EXPECT_EQ(got, c.want) << c.what;
    EXPECT_EQ(r.bus.commands(), std::vector<uint8_t>(c.want.size(), 0x40)) << c.what; // no seek
    EXPECT_EQ(r.bus.writes(kSdh), 1u) << c.what;                                        // one load
  }
}

TEST(Hdready, PollsAndLetsABreakIn) {
  constexpr uint64_t kPass = 65536;
  struct Case {
    const char* what;
    uint64_t not_ready_reads; // after the load's own read
    int breaks;
    int want; // -1: unwinds
    uint64_t status_reads;
  };
  const Case cases[] = {
      {"ready at once", 0, 0, 1, 1 + 1},
      {"ready at the end of the first pass", kPass - 1, 0, 1, 1 + kPass},
      {"ready in the second pass", kPass + 5, 0, 1, 1 + kPass + 6},
      {"ready on the last read of the last pass", 128 * kPass - 1, 0, 1, 1 + 128 * kPass},
      {"never ready", 128 * kPass, 0, 0, 1 + 128 * kPass},
      {"a Ctrl-Break during the wait", 128 * kPass, 1, -1, 1 + kPass},
  };
  for (const Case& c : cases) {
    BusRig r;
    r.bus.queue(kCsr, 0x00, 1 + c.not_ready_reads).steady(kCsr, 0x40);
    r.brk.armed = true;
    r.brk.pending = c.breaks;
    int got = -1;
    try {
      got = hdready(r.st);
    } catch (const Unwind& u) {
      EXPECT_EQ(u.code, 1) << c.what;
    }
    EXPECT_EQ(got, c.want) << c.what;
    EXPECT_EQ(r.bus.reads(kCsr), c.status_reads) << c.what;
    EXPECT_EQ(r.bus.commands(), std::vector<uint8_t>{0x00}) << c.what;
    EXPECT_EQ(r.bus.written(kSdh), std::vector<uint8_t>{0xA0}) << c.what; // the load: head 0
  }
}

// The precompensation register gets maxcyl / 8, at most 255 (past 2047 it
// does not wrap round to 0).
TEST(Unitrestore, RegisterValuesFollowTheDriveDefinition) {
  struct Case {
    int16_t maxcyl, steprate;
    uint16_t eccmode;
    uint8_t wpcreg, stepreg, sdhbits;
  };
  const Case cases[] = {
      {305, 3, 1, 38, 3, 0xA0},    {614, 0, 1, 76, 0, 0xA0},   {1023, 15, 0, 127, 15, 0x20},
      {2047, 7, 1, 0xFF, 7, 0xA0}, {2055, 7, 1, 0xFF, 7, 0xA0}, {32767, 7, 1, 0xFF, 7, 0xA0},
      {7, 2, 1, 0, 2, 0xA0},
  };
  for (const Case& c : cases) {
    BusRig r;
    drvdef d;
    d.maxcyl = c.maxcyl;
    d.wpccyl = 128; // not what the precompensation register gets
    d.steprate = c.steprate;
    r.st.curdrv = &d;
    r.st.eccmode = c.eccmode;
    r.st.maxsec = 9;
    r.st.gapreg = 0;
    r.st.sdhbits = 0;
    r.st.restored[0] = 1; // a restored unit: no controller access
    EXPECT_EQ(unitrestore(r.st, 1), 1);
    EXPECT_EQ(r.st.wpcreg, c.wpcreg) << c.maxcyl;
    EXPECT_EQ(r.st.stepreg, c.stepreg) << c.maxcyl;
    EXPECT_EQ(r.st.sdhbits, c.sdhbits) << c.maxcyl;
    EXPECT_EQ(r.st.maxsec, 16);
    EXPECT_EQ(r.st.gapreg, 14);
    EXPECT_EQ(r.bus.accesses(), 0u);
  }
}

TEST(Unitrestore, RestoresOnceAndReportsOnlyWhenAsked) {
  drvdef d;
  d.maxcyl = 305;
  d.steprate = 3;
  {
    BusRig r;
    r.bus.steady(kCsr, kIdle);
    r.st.curdrv = &d;
    r.st.curunit = 1;
    EXPECT_EQ(unitrestore(r.st, 0), 1);
    EXPECT_EQ(r.bus.commands(), (std::vector<uint8_t>{0x00, 0x1F, 0x13}));
    EXPECT_EQ(r.bus.written(kErr), std::vector<uint8_t>{38});
    EXPECT_EQ(r.st.restored[1], 1);
    EXPECT_EQ(r.st.restored[0], 0);
    r.bus.clear_log();
    EXPECT_EQ(unitrestore(r.st, 1), 1);
    EXPECT_EQ(r.bus.accesses(), 0u);
    EXPECT_EQ(r.con.err(), "");
  }
  for (int16_t report : {0, 1}) {
    BusRig r;
    r.bus.steady(kCsr, 0x10); // not ready
    r.st.curdrv = &d;
    EXPECT_EQ(unitrestore(r.st, report), 0);
    EXPECT_EQ(r.st.restored[0], 0);
    if (report) {
      EXPECT_EQ(r.con.err(), "\aDrive not ready error\n"
                             "hpdat\thperr\thpsc\thpsec\thpcl\thpch\thpsdh\thpcsr\n"
                             "0ffh\t0ffh\t0ffh\t0ffh\t0ffh\t0ffh\t0ffh\t010h\n"
                             "\aDrive restore failed\n");
    } else {
      EXPECT_EQ(r.con.err(), "");
    }
    // A failed restore is tried again next time.
    r.bus.clear_log();
    r.bus.steady(kCsr, kIdle);
    EXPECT_EQ(unitrestore(r.st, report), 1);
    EXPECT_EQ(r.bus.commands(), (std::vector<uint8_t>{0x00, 0x1F, 0x13}));
    EXPECT_EQ(r.st.restored[0], 1);
  }
}

} // namespace
} // namespace rz
