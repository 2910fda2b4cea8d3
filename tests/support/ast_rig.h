// A unit on the emulated controller for the AST tests: a 306 x 4 disk
// (maxcyl 305, maxhead 3) with two logical units, restored, with its
// buffers allocated as set-up allocates them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ast/ast.h"
#include "ast/astrec.h"
#include "commands/state.h"
#include "config/model.h"
#include "hdc/driveops.h"
#include "hdc/ilv.h"
#include "platform/portbus.h"
#include "tests/support/session.h"

namespace rz {

inline bool operator==(const astent& a, const astent& b) {
  return a.cyl == b.cyl && a.head == b.head && a.sec == b.sec;
}
inline void PrintTo(const astent& e, std::ostream* os) {
  *os << "(" << e.cyl << "," << int(e.head) << "," << int(e.sec) << ")";
}

namespace test {

using Track = std::pair<int, int>;
using Layout = std::array<uint8_t, 17>; // sector numbers in slot order

inline Layout ilvlayout(int16_t f) {
  ilvent tab[kIlvMax];
  mkilv(tab, 17, f);
  Layout l{};
  for (int k = 0; k < 17; ++k) l[k] = tab[k].sec;
  return l;
}

// 512 bytes that differ from sector to sector and from 0xE5 fill.
inline std::vector<uint8_t> pattern(int seed) {
  std::vector<uint8_t> v(512);
  for (int i = 0; i < 512; ++i) v[i] = uint8_t(seed * 31 + i * 7 + 1);
  return v;
}

// The program stopped dead by a kill: thrown from the bus.
struct Killed {};

// Sits between the program and the emulated controller: records the
// tracks formatted, and can make one format or one sector write look as if
// the drive faulted (the controller did the work; the status says write
// fault until the next task-file load; or the write never reached it),
// or stop the program dead before
// its N-th write or format command reaches the controller.
class FaultBus : public PortBus {
 public:
  explicit FaultBus(State& st) : st_(st), inner_(*st.bus) { st.bus = this; }
  ~FaultBus() override { st_.bus = &inner_; }
  std::string take_host_fault() override { return inner_.take_host_fault(); }

  uint8_t port_in(uint16_t port) override {
    uint8_t v = inner_.in(port);
    if (port == st_.hpcsr && faulting_) v |= 0x20;
    return v;
  }
  void port_out(uint16_t port, uint8_t v) override {
    // A garbled format lays the IDs down in plain order, 0 to 16.
    if (port == st_.hpdat && garbling_ && ndata_ < 34) v = ndata_ % 2 ? uint8_t(ndata_ / 2) : 0;
    if (port == st_.hpdat) ++ndata_;
    if (port != st_.hpdat) faulting_ = garbling_ = false;
    if (port == st_.hpcl) cl_ = v;
    if (port == st_.hpch) ch_ = v;
    if (port == st_.hpsdh) sdh_ = v;
    if (port == st_.hpsec) sec_ = v;
    if (port == st_.hpcsr && (v == 0x30 || v == 0x50)) {
      if (++nchange == kill_at) throw Killed{};
      if (nchange == tear_at) cut_ = Cut{cl_ | ch_ << 8, sdh_ & 0x0F, sec_, v == 0x50, {}}, tearing_ = true;
    }
    if (tearing_ && port == st_.hpdat) {
      cut_.data.push_back(v);
      if (cut_.data.size() == 512) {
        tearing_ = false;
        if (torn) torn(cut_);
        throw Killed{};
      }
    }
    if (port == st_.hpcsr && v == 0x30) {
      ++nwrite;
      losing_ = std::count(lose_writes.begin(), lose_writes.end(), nwrite) > 0;
      faulting_ = losing_ || nwrite == fail_write || std::count(fail_writes.begin(), fail_writes.end(), nwrite) > 0;
    }
    if (port != st_.hpdat) losing_ = losing_ && port == st_.hpcsr && v == 0x30;
    if (losing_) return; // neither the command nor its data reach the controller
    inner_.out(port, v);
    if (port != st_.hpcsr) return;
    if (v == 0x50) {
      formats.push_back({cl_ | ch_ << 8, sdh_ & 0x0F});
      faulting_ = ++nformat == fail_format;
      garbling_ = faulting_ && garble;
      ndata_ = 0;
    }
  }

  std::vector<Track> formats; // every format command, in order
  int fail_format = 0;        // the format (from 1) that shows a fault
  int fail_write = 0;         // the sector write (from 1) that shows a fault
  std::vector<int> fail_writes; // more sector writes (from 1) that show one
  std::vector<int> lose_writes; // sector writes (from 1) that show a fault and never reach the disk
  bool garble = false;        // the failing format also lays down wrong IDs
  int kill_at = 0;            // the write or format (from 1) never sent
  int nchange = 0;            // writes and formats sent or stopped so far
  // The write or format (from 1) that the program dies inside, its data
  // landed in part: `torn` puts that part into the image, then Killed is
  // thrown as the last data byte would go.
  struct Cut {
    int cyl, head, sec;
    bool format;
    std::vector<uint8_t> data; // what the command would have written
  };
  int tear_at = 0;
  std::function<void(const Cut&)> torn;

 private:
  State& st_;
  PortBus& inner_;
  bool faulting_ = false, garbling_ = false, tearing_ = false, losing_ = false;
  int ndata_ = 0;
  uint8_t cl_ = 0, ch_ = 0, sdh_ = 0, sec_ = 0;
  Cut cut_{};
  int nformat = 0, nwrite = 0;
};

class AstRig {
 public:
  explicit AstRig(int16_t alttrks = 1, std::string input = {})
      : s(std::move(input)), st(s.st), d(*mkdrive(st)) {
    img = s.image("disk0.img", 306, 4);
    d.maxcyl = 305;
    d.maxhead = 3;
    d.wpccyl = 128;
    d.lzcyl = 319;
    d.steprate = 5;
    d.alttrks = alttrks;
    d.maxlun = 1;
    lu[0] = mkunit(st, &d, 600);
    lu[1] = mkunit(st, &d, 623);
    s.wire();
    st.unitdrv[0] = &d;
    st.curdrv = &d;
    st.curunit = 0;
    st.secbuf.assign(kSecbufSize, 0);
    uint32_t cap = 17u * uint32_t(alttrks) - 1;
    st.astmax = uint16_t(cap);
    st.astab.assign(std::min<uint32_t>(cap, kAstRecMax), astent{});
    EXPECT_EQ(unitrestore(st, 1), 1);
  }

  // Adds a media defect: the image is closed while it changes.
  void defect(int cyl, int head, int sec, DefectKind kind) {
    s.close();
    add_defect(img, cyl, head, sec, kind);
    s.wire();
  }
  // The program started again on the same disk, after it was stopped dead
  // or ended: nothing of the table in memory is left, the unit is restored
  // anew and its table read (which puts back whatever was kept).
  int restart() {
    s.close();
    s.wire();
    st.astcnt = 0;
    st.astvalid = 0;
    st.astdirty = 0;
    st.astdisk = 0;
    st.trkkeep.clear();
    st.restored[0] = 0;
    return astread(st);
  }
  TrackFormat track(int cyl, int head) {
    s.close();
    TrackFormat t = track_of(img, cyl, head);
    s.wire();
    return t;
  }

  void format(int16_t cyl, uint8_t head, const Layout& l) {
    for (int k = 0; k < 17; ++k) st.ilvtab[k] = {0, l[k]};
    pos.cyl = cyl;
    pos.head = head;
    ASSERT_EQ(hdfmttrk(st, cyl, head, st.ilvtab), 0) << "format " << cyl << "," << int(head);
  }
  void format(int16_t cyl, uint8_t head, int16_t f = 7) { format(cyl, head, ilvlayout(f)); }

  uint16_t put(int16_t cyl, uint8_t head, uint8_t sec, std::vector<uint8_t> data) {
    at(cyl, head, sec);
    return hdwrite(st, pos, data.data());
  }
  uint16_t get(int16_t cyl, uint8_t head, uint8_t sec, std::vector<uint8_t>* data) {
    data->assign(512, 0);
    at(cyl, head, sec);
    return hdread(st, pos, data->data());
  }
  // Leaves the heads on the track so that the ID in `slot` passes next.
  void heads_at(int16_t cyl, uint8_t head, const Layout& l, int slot) {
    std::vector<uint8_t> buf;
    get(cyl, head, l[(slot + 16) % 17], &buf);
  }

  // The position a test passes to the call under test.
  void at(int16_t cyl, uint8_t head, uint8_t sec) { pos = chs{cyl, head, sec}; }
  // Block 0's track formatted, and every table listed written there as
  // its record: a kept copy of a track belongs to a record on the disk.
  void with_record() {
    format(0, 0);
    record_ = true;
  }
  // A table as read from a record on disk: entry i's data in block i + 1.
  void list(const std::vector<astent>& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
      st.astab[i] = entries[i];
      st.astalt[i] = uint16_t(i + 1);
      st.astdsk[i] = entries[i];
    }
    st.astcnt = uint8_t(entries.size());
    st.astdisk = st.astcnt;
    st.astvalid = 1;
    if (!record_) return;
    std::vector<uint8_t> rec(512);
    astbuild(st, rec.data());
    const chs was = pos;
    put(0, 0, 0, rec);
    pos = was;
  }
  std::vector<astent> table() const { return {st.astab.begin(), st.astab.begin() + st.astcnt}; }

  // What the console received since the last call.
  std::string out() { return take(s.out(), o_); }
  std::string err() { return take(s.err(), e_); }

  test::Session s;
  State& st;
  chs pos; // set by at(), and by format(), put() and get() as they go
  std::string img;
  drvdef& d;
  ludef* lu[2] = {};

 private:
  static std::string take(const std::string& all, size_t& from) {
    std::string t = all.substr(from);
    from = all.size();
    return t;
  }
  size_t o_ = 0, e_ = 0;
  bool record_ = false;
};

} // namespace test
} // namespace rz
