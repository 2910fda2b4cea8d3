// The in-memory alternate sector table of the current unit: lookup,
// appending, sorting, dropping a reformatted track, and the sector write
// that goes to a listed sector's alternate.
#include "ast/ast.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "ast/altmove.h"
#include "config/model.h"
#include "hdc/driveops.h"
#include "hdc/taskfile.h"
#include "base/conutil.h"

namespace rz {

uint32_t altlim(AstState& st) {
  // Counted in 32 bits: a large alternate area must not wrap round to a
  // small limit. Without an alternate track nothing may be listed.
  int32_t l = int32_t(st.maxsec + 1) * st.curdrv->alttrks - 1;
  return l > 0 ? uint32_t(l) : 0;
}

uint16_t astlim(AstState& st) {
  uint32_t a = std::min<uint32_t>(altlim(st), kAstRecMax);
  return uint16_t(std::min<size_t>(a, st.astab.size()));
}

uint16_t astn(const AstState& st) { return uint16_t(std::min<size_t>(st.astcnt, st.astab.size())); }

static bool isat(const astent& e, chs at) { return e.cyl == at.cyl && e.head == at.head && e.sec == at.sec; }

// An entry as the word its four bytes make, for the walk below.
static uint32_t entword(const astent& e) {
  static_assert(sizeof(astent) == 4, "an entry is its four bytes");
  uint32_t w;
  std::memcpy(&w, &e, sizeof w);
  return w;
}

int astindex(const AstState& st, chs at) {
  // A word compared a step, four steps a turn of find_if's loop: a
  // surface check looks a sector up for every sector that fails,
  // thousands of times on a bad disk, and nearly all are not listed.
  const uint32_t want = entword(astent{at.cyl, at.head, at.sec});
  const astent* t = st.astab.data();
  const astent* end = t + astn(st);
  const astent* found = std::find_if(t, end, [want](const astent& e) { return entword(e) == want; });
  return found == end ? -1 : int(found - t);
}

int astfind(AstState& st, chs at) { return astindex(st, at) >= 0 ? 1 : 0; }

int astsys(AstState& st, chs at) {
  uint32_t b = chs2blk(st, uint16_t(at.cyl), at.head, at.sec);
  return b > altlim(st) ? 1 : 0;
}

static int append(AstState& st, chs at);

int astadd(AstState& st, chs at) {
  chkbrk(st);
  if (const int k = st.astvalid ? astindex(st, at) : -1; k >= 0) return k;
  return append(st, at);
}

int astappend(AstState& st, chs at) {
  chkbrk(st);
  return append(st, at);
}

// "\nBad sector at Cyl %d, Head %d, Sector %d: " put together without a
// format: a check on a bad disk says it for every sector that fails. The
// pieces are copied at sizes known here, each number given the room of
// its type at its widest.
static void saybad(AstState& st, chs at) {
  char text[64]; // the longest takes 49
  char* p = text;
  auto put = [&p](const auto& s) { // a string literal, without its end
    std::memcpy(p, s, sizeof s - 1);
    p += sizeof s - 1;
  };
  auto num = [&p](int v, size_t widest) { p = std::to_chars(p, p + widest, v).ptr; };
  put("\nBad sector at Cyl ");
  num(at.cyl, 6); // "-32768"
  put(", Head ");
  num(at.head, 3);
  put(", Sector ");
  num(at.sec, 3);
  put(": ");
  outs(st, std::string_view(text, size_t(p - text)));
}

// astadd once the sector is known not to be listed.
static int append(AstState& st, chs at) {
  saybad(st, at);
  if (!st.astvalid) {
    errs(st, "\aAST invalid, can't append to AST\n");
    return -1;
  }
  // Refused at A rather than L, so that the record on disk never drops
  // a listed sector.
  if (st.astcnt >= astlim(st)) {
    errs(st, "\aAST overflow, can't append to AST\n");
    return -1;
  }
  if (!astsys(st, at)) {
    errs(st, "\asystem sector, can't append to AST\n");
    return -1;
  }
  // Its data stays where the driver reads it under the record on disk:
  // the sector itself, or the block that record still gives it after a
  // FORMAT took it off the table; see altmove.h.
  st.astab[st.astcnt] = astent{at.cyl, at.head, at.sec};
  st.astalt[st.astcnt] = altdisk(st, at.cyl, at.head, at.sec);
  ++st.astcnt;
  if (st.astcnt > 1) astsort(st);
  st.astdirty = 1;
  outs(st, "appended to AST\n");
  return astindex(st, at);
}

int16_t astcmp(const astent& a, const astent& b) {
  // Only the sign counts; comparing keeps a cylinder difference from
  // overflowing 16 bits.
  if (a.cyl != b.cyl) return a.cyl < b.cyl ? -1 : 1;
  if (a.head != b.head) return int16_t(a.head - b.head);
  return int16_t(a.sec - b.sec);
}

void astsort(AstState& st) {
  // Each entry takes its data's block along. Stable, so that of a sector
  // listed twice (a record read from disk may hold one so) the entry that
  // came first, whose block the driver reads, stays first; the other copy
  // goes, since nothing reads its block.
  const uint16_t n = astn(st);
  std::vector<std::pair<astent, uint16_t>> v;
  for (uint16_t k = 0; k < n; ++k) v.emplace_back(st.astab[k], st.astalt[k]);
  auto before = [](const auto& a, const auto& b) { return astcmp(a.first, b.first) < 0; };
  std::stable_sort(v.begin(), v.end(), before);
  auto same = [](const auto& a, const auto& b) { return astcmp(a.first, b.first) == 0; };
  v.erase(std::unique(v.begin(), v.end(), same), v.end());
  for (size_t k = 0; k < v.size(); ++k) {
    st.astab[k] = v[k].first;
    st.astalt[k] = v[k].second;
  }
  st.astcnt = uint8_t(v.size());
}

void astdeltrk(AstState& st, int16_t cyl, uint8_t head) {
  // The track's entries go wherever they stand: a table read from disk
  // need not hold them together.
  const uint16_t n = astn(st);
  uint16_t to = 0;
  for (uint16_t from = 0; from < n; ++from) {
    const astent& e = st.astab[from];
    if (e.cyl == cyl && e.head == head) continue;
    // Moving an entry down changes its place in the table, not where its
    // data is; the table must be written (and its tracks marked) again.
    if (to != from) {
      st.astab[to] = e;
      st.astalt[to] = st.astalt[from];
      st.astdirty = 1;
    }
    ++to;
  }
  st.astcnt = uint8_t(to);
}

namespace {

// Block blk of the alternate area, or sector at itself for 0.
uint16_t wrat(AstState& st, uint32_t blk, chs at, const uint8_t* buf) {
  return hdwrite(st, blk ? blk2chs(st, blk) : at, buf);
}

// The table in memory written as the record now, without marking (which
// stays due): the driver then reads a newly listed sector from its
// alternate. INIT's buffer is secbuf, which the record is built in.
int publish(AstState& st, uint8_t* mine) {
  const std::vector<uint8_t> buf(mine, mine + st.secsize);
  const uint16_t dirty = st.astdirty;
  const int rc = altpublish(st);
  if (rc < 0) altlost(st); // nobody is asked: INIT stops with its own message
  const int ok = rc == 1;
  st.astdirty = dirty;
  std::copy(buf.begin(), buf.end(), mine);
  return ok;
}

} // namespace

uint16_t wrsec(AstState& st, chs at, uint8_t* buf) {
  // The data must be where the driver reads it under the record on disk
  // (`now`) and where the save takes it from for the table in memory
  // (`next`); they differ for a sector listed or unlisted since the last
  // save. 0 stands for the sector itself.
  uint16_t next = 0, k = 0;
  while (k < astn(st) && !isat(st.astab[k], at)) ++k;
  if (k < astn(st)) next = altblk(st, k);
  const uint16_t now = altdisk(st, at.cyl, at.head, at.sec);
  uint16_t rc = wrat(st, next, at, buf);
  if (rc == 0 && now != next) {
    rc = wrat(st, now, at, buf);
    // A newly listed sector that no longer takes a write: the record
    // must name its alternate before the write counts as done.
    if (rc && now == 0 && next != 0 && publish(st, buf)) rc = 0;
  }
  if (rc) hderror(st, rc, 0); // the report is of this write, not of the publishing
  return rc;
}

} // namespace rz
