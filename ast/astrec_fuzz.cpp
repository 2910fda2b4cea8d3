// Fuzz target for block 0's AST record as astread takes it: the first 512
// bytes of the input are written into block 0 of an emulated disk and
// read back through the controller; the bytes after them choose the
// drive (alternate tracks, heads, cylinders, the table's room) and a
// few table operations to run on what was read.
//
// Whatever the record holds, astread must accept exactly the records a
// careful reader accepts (magic, a count within A = min(L, 115), entries
// on the disk, outside the alternate area, in any order, a sector even
// twice), leave an empty table when it refuses one, and hand over a
// table that stays in order, once sorted by an append, without a sector
// twice.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ast/ast.h"
#include "ast/astrec.h"
#include "config/model.h"
#include "commands/state.h"
#include "fuzz/capture.h"
#include "fuzz/memfs.h"
#include "platform/console.h"
#include "emu/controller.h"
#include "emu/disk_image.h"
#include "emu/drive.h"
#include "emu/emu_bus.h"
#include "base/unwind.h"

namespace {

using namespace rz;
using fuzz::broken;
using fuzz::Capture;

constexpr uint16_t kBase = 0x300;
constexpr uint16_t kSec = 512;

void check(bool ok, const char* what, const std::string& detail = {}) {
  if (!ok) broken(what, detail);
}

std::string show(const astent& e) {
  return "(" + std::to_string(e.cyl) + "," + std::to_string(e.head) + "," + std::to_string(e.sec) + ")";
}

// One emulated disk with its track 0 formatted, kept for the whole run.
struct FuzzUnit {
  fuzz::MemFs fs;
  DiskImage* img = nullptr;
  std::unique_ptr<Drive> drive;
  std::unique_ptr<EmuBus> bus;

  FuzzUnit() {
    std::string why;
    auto disk = DiskImage::create("/fuzz/ast.img", Geometry{4, 16}, false, fs, &why);
    if (!disk) broken("cannot make the disk", why);
    TrackFormat t;
    t.formatted = true;
    for (int k = 0; k < kSectorsPerTrack; ++k) t.ids[k] = {0, uint8_t(k)};
    if (disk->format_track(0, 0, t) != 0) broken("cannot format track 0");
    img = disk.get();
    std::vector<std::unique_ptr<DiskImage>> carts;
    carts.push_back(std::move(disk));
    drive = std::make_unique<Drive>(std::move(carts));
    bus = std::make_unique<EmuBus>(drive.get(), nullptr, kBase);
  }
};

// The bytes after the record, read as parameters; zero past the end.
struct Tail {
  const uint8_t* p;
  size_t n;
  uint8_t at(size_t i) const { return i < n ? p[i] : 0; }
  uint16_t at16(size_t i) const { return uint16_t(at(i) | at(i + 1) << 8); }
};

struct Unit {
  drvdef d;
  ludef lu;
  uint32_t lim = 0; // L, the alternate sectors
  uint16_t a = 0;   // the most entries the table may hold
};

void wire(State& st, FuzzUnit& rig, Capture& con) {
  st.con = &con;
  st.bus = rig.bus.get();
  st.hpbase = kBase;
  st.hpdat = kBase, st.hperr = kBase + 1, st.hpsc = kBase + 2, st.hpsec = kBase + 3;
  st.hpcl = kBase + 4, st.hpch = kBase + 5, st.hpsdh = kBase + 6, st.hpcsr = kBase + 7;
}

// A drive the configuration reader could have given: 2 to 16 heads, a
// track count within 16 bits, 1 to 256 alternate tracks inside the disk;
// the table sized as set-up sizes it, for this or a larger second drive.
void choose(State& st, Unit& u, const Tail& t) {
  drvdef& d = u.d;
  d.maxhead = int16_t(1 + t.at(1) % 15);
  const int32_t heads = d.maxhead + 1;
  d.maxcyl = int16_t(t.at16(2) % (65535 / heads));
  const int32_t tracks = (int32_t{d.maxcyl} + 1) * heads;
  d.alttrks = int16_t(std::min<int32_t>(1 + t.at(0), tracks - 1));
  d.maxlun = 0;
  d.steprate = 5;
  u.lu.scyl = int16_t(d.alttrks / heads);
  u.lu.shead = uint8_t(d.alttrks % heads);
  u.lu.ntrks = uint16_t(tracks - d.alttrks);
  d.lulist = &u.lu;
  st.unitdrv[0] = &d;
  st.curdrv = &d;
  st.secbuf.assign(kSecbufSize, 0);
  const uint32_t largest = uint32_t(d.alttrks) + t.at(4) % 3;
  const uint32_t cap = 17 * largest - 1;
  st.astmax = uint16_t(std::min<uint32_t>(cap, 0xFFFF));
  st.astab.assign(std::min<uint32_t>(cap, kAstRecMax), astent{});
  u.lim = 17u * uint32_t(d.alttrks) - 1;
  u.a = uint16_t(std::min<uint32_t>({u.lim, kAstRecMax, uint32_t(st.astab.size())}));
}

uint32_t blk(const drvdef& d, const astent& e) {
  return (uint32_t(uint16_t(e.cyl)) * uint32_t(d.maxhead + 1) + e.head) * 17 + e.sec;
}

bool ondisk(const drvdef& d, const astent& e) {
  return e.cyl >= 0 && e.cyl <= d.maxcyl && e.head <= d.maxhead && e.sec <= 16;
}

bool before(const astent& a, const astent& b) {
  if (a.cyl != b.cyl) return a.cyl < b.cyl;
  if (a.head != b.head) return a.head < b.head;
  return a.sec < b.sec;
}

astent entry(const uint8_t* rec, int k) {
  const uint8_t* p = rec + kRecEntries + kRecEntrySize * k;
  return astent{int16_t(p[0] | p[1] << 8), p[2], p[3]};
}

// What a careful reader makes of the record: the accepted entries, or
// false.
bool expected(const Unit& u, const uint8_t* rec, std::vector<astent>* out) {
  if ((rec[0] | rec[1] << 8) != kAstMagic) return false;
  const int n = rec[kRecCount];
  if (n > u.a) return false;
  for (int k = 0; k < n; ++k) {
    astent e = entry(rec, k);
    if (!ondisk(u.d, e) || blk(u.d, e) <= u.lim) return false;
    out->push_back(e);
  }
  return true;
}

std::vector<astent> table(const State& st) { return {st.astab.begin(), st.astab.begin() + st.astcnt}; }

bool same(const std::vector<astent>& a, const std::vector<astent>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].cyl != b[i].cyl || a[i].head != b[i].head || a[i].sec != b[i].sec) return false;
  return true;
}

bool listed(const std::vector<astent>& t, const astent& e) {
  for (const astent& x : t)
    if (same({x}, {e})) return true;
  return false;
}

size_t distinct(const std::vector<astent>& t) {
  std::vector<astent> seen;
  for (const astent& e : t)
    if (!listed(seen, e)) seen.push_back(e);
  return seen.size();
}

// `sorted`: the table has been sorted since it was read, which also
// drops a sector listed twice.
void checktable(const State& st, const Unit& u, const char* after, bool sorted) {
  check(st.astcnt <= u.a, "more entries than the table may hold", after);
  std::vector<astent> t = table(st);
  for (size_t i = 0; i < t.size(); ++i) {
    check(ondisk(u.d, t[i]), "entry outside the disk", std::string(after) + " " + show(t[i]));
    check(blk(u.d, t[i]) > u.lim, "entry in the alternate area", std::string(after) + " " + show(t[i]));
    if (sorted && i > 0) check(before(t[i - 1], t[i]), "entries out of order", std::string(after) + " " + show(t[i]));
  }
}

// Builds the record of the table and reads it back: the same table.
void roundtrip(State& st, const Unit& u) {
  std::vector<astent> before_ = table(st);
  std::vector<uint8_t> rec(kSec);
  astbuild(st, rec.data());
  check(rec[kRecCount] == before_.size(), "record count differs from the table");
  for (size_t k = 0; k < before_.size(); ++k) {
    astent e = entry(rec.data(), int(k));
    check(same({e}, {before_[k]}), "record entry differs from the table", show(e));
  }
  for (size_t i = kRecEntries + kRecEntrySize * before_.size(); i < kSec; ++i)
    check(rec[i] == 0, "record not zero after its entries");
  check(astparse(st, rec.data()) == 1, "own record refused");
  check(same(table(st), before_), "own record read back differently");
  checktable(st, u, "reading back", false);
}

// Table operations on positions of the disk, four bytes each: what the
// surface checks, BADSECTOR and FORMAT do to a table read from disk.
void operate(State& st, const Unit& u, const Tail& t) {
  bool sorted = false;
  const uint32_t heads = uint32_t(u.d.maxhead + 1);
  for (size_t i = 5; i + 4 <= t.n && i < 5 + 4 * 64; i += 4) {
    const uint8_t op = t.at(i);
    const chs at{int16_t(t.at16(i + 1) % (uint32_t(u.d.maxcyl) + 1)), uint8_t(t.at(i + 3) % heads),
                 uint8_t((t.at(i + 3) / heads) % 17)};
    const astent here{at.cyl, at.head, at.sec};
    std::vector<astent> was = table(st);
    const bool there = listed(was, here);
    check(astfind(st, at) == (there ? 1 : 0), "astfind disagrees with the table", show(here));
    if (op & 1) {
      astadd(st, at);
      std::vector<astent> now = table(st);
      const bool fits = !there && was.size() < u.a && blk(u.d, here) > u.lim;
      check(now.size() == (fits ? distinct(was) + 1 : was.size()), "astadd kept or dropped the wrong entries",
            show(here));
      check(!fits || listed(now, here), "astadd lost the sector it appended", show(here));
      sorted = sorted || fits;
      checktable(st, u, "astadd", sorted);
    } else {
      astdeltrk(st, at.cyl, at.head);
      size_t left = 0;
      for (const astent& e : was) left += (e.cyl == here.cyl && e.head == here.head) ? 0 : 1;
      check(st.astcnt == left, "astdeltrk removed the wrong entries", show(here));
      for (const astent& e : table(st))
        check(e.cyl != here.cyl || e.head != here.head, "astdeltrk left an entry of its track", show(e));
      checktable(st, u, "astdeltrk", sorted);
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzUnit rig;
  std::vector<uint8_t> rec(kSec, 0);
  std::memcpy(rec.data(), data, std::min<size_t>(size, kSec));
  const Tail tail{size > kSec ? data + kSec : nullptr, size > kSec ? size - kSec : 0};
  if (rig.img->write_sector(0, 0, 0, rec.data()) != 0) broken("cannot write block 0");

  Capture con;
  State st;
  wire(st, rig, con);
  Unit u;
  choose(st, u, tail);
  // A table left over from another unit must not survive a refused record.
  st.astcnt = uint8_t(st.astab.size());
  st.astvalid = 1;

  try {
    const int r = astread(st);
    std::vector<astent> want;
    const bool ok = expected(u, rec.data(), &want);
    check(r == (ok ? 1 : 0), ok ? "a sound record refused" : "an unsound record accepted");
    check(st.astvalid == (ok ? 1 : 0), "astvalid differs from the result");
    if (!ok) {
      check(st.astcnt == 0, "a refused record left entries");
      return 0;
    }
    check(same(table(st), want), "the table differs from the record");
    checktable(st, u, "astread", false);
    if (!con.err_.empty() || !con.out_.empty()) broken("astread wrote to the console", con.err_ + con.out_);
    roundtrip(st, u);
    operate(st, u, tail);
  } catch (const Unwind& w) {
    broken("unwound", std::to_string(w.code));
  } catch (const ProgramEnd& e) {
    broken("ended the program", std::to_string(e.status));
  }
  return 0;
}
