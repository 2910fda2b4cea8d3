// The alternates' data during a session and at the save.
#include "ast/altmove.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ast/ast.h"
#include "ast/astrec.h"
#include "ast/keep.h"
#include "config/model.h"
#include "hdc/driveops.h"
#include "hdc/taskfile.h"
#include "base/conutil.h"

namespace rz {

namespace {

constexpr uint8_t kUnread = 0xE5; // what a sector that cannot be read gives

// The tracks of block 0 and the alternate area: all that a save writes.
std::vector<KeepStore::Track> alttracks(AstState& st) {
  std::vector<KeepStore::Track> t;
  for (uint32_t b = 0; b <= altlim(st); b += uint32_t(st.maxsec) + 1) {
    const chs at = blk2chs(st, b);
    t.push_back({at.cyl, at.head});
  }
  return t;
}

chs atent(const astent& e) { return chs{e.cyl, e.head, e.sec}; }

// Reads what sector at holds, or the filler when it cannot be read.
void fetch(AstState& st, chs at, uint8_t* buf) {
  if (!readok(hdread(st, at, buf))) std::memset(buf, kUnread, st.secsize);
}

bool taken(const AstState& st, uint32_t blk) {
  for (uint16_t k = 0; k < astn(st); ++k)
    if (st.astalt[k] == blk) return true;
  return false;
}

// Writes each block of k from its data; the number written before a
// failure (reported) stops it.
size_t putblks(AstState& st, const keptblks& k, size_t n, uint8_t* buf) {
  for (size_t i = 0; i < n; ++i) {
    std::memcpy(buf, k.data.data() + i * st.secsize, st.secsize);
    if (const uint16_t rc = hdwrite(st, blk2chs(st, k.blk[i]), buf)) {
      hderror(st, rc, 0);
      return i;
    }
  }
  return n;
}

// After a failed save: the record on disk still rules, so block 0 gets it
// back (a write that reported a fault may still have landed) and its
// alternates what they held, the failed write's block included. 1 when
// all is back and the kept copy dropped; 0 when the copy must stay for
// the next start.
int altundo(AstState& st, const keptblks& before, size_t n, const uint8_t* rec0, uint8_t* buf) {
  std::memcpy(buf, rec0, st.secsize);
  if (const uint16_t rc = hdwrite(st, chs{}, buf)) {
    hderror(st, rc, 0);
    return 0;
  }
  if (putblks(st, before, n, buf) < n) return 0;
  keepdrop(st);
  return 1;
}

// The record of the first n entries is on the disk, each entry's data in
// its block of table order.
void published(AstState& st, uint16_t n) {
  for (uint16_t k = 0; k < n; ++k) {
    st.astalt[k] = uint16_t(k + 1);
    st.astdsk[k] = st.astab[k];
  }
  st.astdisk = uint8_t(n);
}

} // namespace

uint16_t altfree(AstState& st) {
  // Blocks 1 to astdisk are where the driver reads the sectors of the
  // record on disk, those a FORMAT took off the table included (INIT may
  // write them there again), so they stay theirs until the save.
  const uint32_t l = std::min<uint32_t>(altlim(st), 0xFFFF);
  for (uint32_t b = uint32_t(st.astdisk) + 1; b <= l; ++b)
    if (!taken(st, b)) return uint16_t(b);
  return 0;
}

uint16_t altdisk(const AstState& st, int16_t cyl, uint8_t head, uint8_t sec) {
  for (uint16_t i = 0; i < std::min<uint16_t>(st.astdisk, kAstRecMaxEntries); ++i) {
    const astent& e = st.astdsk[i];
    if (e.cyl == cyl && e.head == head && e.sec == sec) return uint16_t(i + 1);
  }
  return 0;
}

uint16_t altblk(AstState& st, uint16_t k) {
  if (k >= astn(st)) return 0;
  if (st.astalt[k] == 0) st.astalt[k] = altfree(st);
  return st.astalt[k];
}

void altcopy(AstState& st, chs at) {
  if (st.astvalid) altcopyent(st, astindex(st, at));
}

void altcopyent(AstState& st, int found) {
  if (!st.astvalid || found < 0 || st.astalt[size_t(found)] != 0) return;
  const uint16_t k = uint16_t(found);
  std::vector<uint8_t> buf(st.secsize);
  if (!readok(hdread(st, atent(st.astab[k]), buf.data()))) return; // copied at the save if it reads then
  const uint16_t blk = altfree(st);
  if (blk == 0) return;
  if (hdwrite(st, blk2chs(st, blk), buf.data()) == 0) st.astalt[k] = blk;
}

int altpublish(AstState& st) {
  if (!st.astvalid || !unitrestore(st, 1)) return 0;
  const uint16_t n = astn(st);
  std::vector<uint16_t> moving;
  for (uint16_t k = 0; k < n; ++k)
    if (st.astalt[k] != k + 1) moving.push_back(k);

  keptblks now, before;
  std::vector<uint8_t> buf(st.secsize), rec0(st.secsize), rec1(st.secsize);
  if (!moving.empty()) {
    // Whatever an earlier change left kept goes back before the blocks
    // are read.
    if (keepback(st) != 1) return 0;
    // Every entry's data is read before anything is written: the moves
    // may go round in a cycle.
    for (uint16_t k : moving) {
      const uint32_t to = k + 1u;
      // Still in the sector itself while it has no block.
      fetch(st, st.astalt[k] ? blk2chs(st, st.astalt[k]) : atent(st.astab[k]), buf.data());
      now.blk.push_back(uint16_t(to));
      now.data.insert(now.data.end(), buf.begin(), buf.end());
      fetch(st, blk2chs(st, to), buf.data());
      before.blk.push_back(uint16_t(to));
      before.data.insert(before.data.end(), buf.begin(), buf.end());
    }
    // The record the kept copy belongs to; without it nothing may move.
    if (uint16_t rc = 0; !rdsec0(st, rec0.data(), &rc)) {
      hderror(st, rc, 0);
      return 0;
    }
    astbuild(st, rec1.data());
    if (!keepalts(st, rec0.data(), rec1.data(), before)) return 0;
    // From the first block overwritten, the moves end with their record
    // or are undone, even when the host fails under them. The moved
    // alternates reach stable storage before the record that names them,
    // and the record before the kept copy goes (keepdrop).
    const int moved = hdheld(st, [&] {
      const size_t m = moving.size();
      const size_t done = putblks(st, now, m, buf.data());
      const uint16_t dirty = st.astdirty;
      const std::vector<KeepStore::Track> area = alttracks(st);
      if (done < m || !keepsynctrks(st, area) || !astwrite(st) || !keepsynctrks(st, area)) {
        st.astdirty = dirty; // a record undone still needs its marking
        if (!altundo(st, before, done < m ? done + 1 : m, rec0.data(), buf.data())) {
          // Where the disk stands is known only to the copy kept beside
          // it (put back by altresume or the next start): nothing may go
          // through the table meanwhile. Its entries stay for altresume.
          st.astvalid = 0;
          st.astcnt = 0;
          return st.keep ? -1 : (altlost(st), 0);
        }
        return 0;
      }
      keepdone(st, true);
      return 1;
    });
    if (moved != 1) return moved;
  } else if (!astwrite(st)) {
    return 0;
  }
  published(st, n);
  return 1;
}

int altresume(AstState& st, uint8_t cnt) {
  if (keepback(st) != 1) return -1;
  // Put back, or dropped because the record had landed after all: block 0
  // says which.
  st.astcnt = cnt;
  st.astvalid = 1;
  std::vector<uint8_t> now(st.secsize), rec(st.secsize);
  if (!rdsec0(st, now.data())) {
    st.astvalid = 0;
    st.astcnt = 0;
    return -1;
  }
  astbuild(st, rec.data());
  if (now != rec) return altpublish(st); // the disk is as before the save
  published(st, astn(st));
  st.astdirty = 0;
  return 1;
}

void altlost(AstState& st) {
  errf(st, "\aAST not valid until its alternates kept beside the disk are put back\n");
}

} // namespace rz
