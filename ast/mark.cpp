// Saving the AST: the alternates are put in table order and the record is
// written, which does the redirection; then every track holding listed
// sectors is formatted again with those sectors flagged bad, keeping its
// data and its interleave, as a second line of defence.
#include "ast/mark.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "ast/altmove.h"
#include "ast/ast.h"
#include "ast/keep.h"
#include "hdc/driveops.h"
#include "hdc/ilv.h"
#include "hdc/taskfile.h"
#include "base/conutil.h"
#include "base/script.h"

namespace rz {

namespace {

constexpr uint8_t kFill = 0xE5;

uint32_t trkbytes(const AstState& st) { return uint32_t(st.maxsec + 1) * st.secsize; }

// A track's place: its sector is not looked at.
using trkpos = chs;

bool listed(AstState& st, trkpos t, uint8_t s) { return astfind(st, chs{t.cyl, t.head, s}) != 0; }

trkimg* kept(AstState& st, trkpos t) {
  for (trkimg& k : st.trkkeep)
    if (k.cyl == t.cyl && k.head == t.head) return &k;
  return nullptr;
}

// Copies the track image in secbuf aside before the track is changed, so
// that a failed format or write-back loses nothing on a retry.
void keep(AstState& st, trkpos t) {
  try {
    trkimg* k = kept(st, t);
    if (!k) {
      st.trkkeep.push_back(trkimg{t.cyl, t.head, 0, {}});
      k = &st.trkkeep.back();
    }
    k->data.assign(st.secbuf.begin(), st.secbuf.begin() + trkbytes(st));
  } catch (const std::bad_alloc&) {
    nomem(st);
  }
}

void unkeep(AstState& st, trkpos t) {
  std::erase_if(st.trkkeep, [&](const trkimg& k) { return k.cyl == t.cyl && k.head == t.head; });
}

// Reads the track's first sector that is not listed into the spare bytes
// after the track image, so that the heads stand on this track's cylinder
// when its IDs are measured; where it read. The outcome does not matter.
chs seektrk(AstState& st, trkpos t) {
  for (uint8_t s = 0; s <= st.maxsec; ++s) {
    if (listed(st, t, s)) continue;
    const chs at{t.cyl, t.head, s};
    hdread(st, at, st.secbuf.data() + trkbytes(st));
    return at;
  }
  return chs{t.cyl, t.head, st.maxsec};
}

// Reads every sector of the track into its slot of secbuf; 0 at a failure
// that the marking cannot accept, before anything has been changed.
int rdtrk(AstState& st, trkpos t) {
  std::fill(st.secbuf.begin(), st.secbuf.end(), kFill);
  for (uint8_t s = 0; s <= st.maxsec; ++s) {
    uint16_t rc = hdread(st, chs{t.cyl, t.head, s}, st.secbuf.data() + uint32_t(s) * st.secsize);
    if (!readok(rc) && !listed(st, t, s)) {
      hderror(st, rc, 0);
      return 0;
    }
  }
  return 1;
}

// Writes the slots back; the listed sectors now refuse access, and that
// is accepted.
int wrtrk(AstState& st, trkpos t) {
  for (uint8_t s = 0; s <= st.maxsec; ++s) {
    const uint16_t rc = hdwrite(st, chs{t.cyl, t.head, s}, st.secbuf.data() + uint32_t(s) * st.secsize);
    if (rc && !listed(st, t, s)) {
      hderror(st, rc, 0);
      return 0;
    }
  }
  return 1;
}

// The kept images belong to one save: outside it the disk may change
// under them.
struct keepscope {
  AstState& st;
  explicit keepscope(AstState& s) : st(s) { st.trkkeep.clear(); }
  ~keepscope() { st.trkkeep.clear(); }
};

} // namespace

ilvent* ilvslot(AstState& st, uint8_t sec) {
  int n = std::min<int>(st.maxsec + 1, kIlvMax);
  for (int k = 0; k < n; ++k)
    if (st.ilvtab[k].sec == sec) return &st.ilvtab[k];
  return nullptr;
}

namespace {

// marktrk; with `flush` false the drop of the track's copy is left to
// reach stable storage with the next keep or keepsync.
int markone(AstState& st, int16_t cyl, uint8_t head, bool flush) {
  const trkpos t{cyl, head, 0};
  for (uint8_t s = 0; s <= st.maxsec; ++s) {
    if (!listed(st, t, s)) continue;
    if (ilvent* e = ilvslot(st, s)) e->flag = kIdBadBlock;
  }
  // A track that an earlier attempt of this save has already changed is
  // not read again: its kept image is the data to write back.
  if (const trkimg* k = kept(st, t))
    std::memcpy(st.secbuf.data(), k->data.data(), std::min<size_t>(k->data.size(), trkbytes(st)));
  else if (!rdtrk(st, t))
    return 0;
  keep(st, t);
  // Beside the disk too, so that a start after an interruption between
  // the format and the write-back puts the track back.
  if (!keeptrk(st, cyl, head, st.ilvtab)) return 0;
  if (const uint16_t rc = hdfmttrk(st, cyl, head, st.ilvtab)) {
    hderror(st, rc, 0);
    return 0;
  }
  if (!wrtrk(st, t)) return 0;
  // The track and its format last before its copy goes; the rest of the
  // disk (a check's passes, perhaps) need not.
  if (!keepsynctrks(st, {{cyl, head}})) return 0;
  keepdone(st, flush);
  unkeep(st, t);
  return 1;
}

} // namespace

int marktrk(AstState& st, int16_t cyl, uint8_t head) { return markone(st, cyl, head, true); }

// Whether an entry before k lies on entry k's track: a table read from
// disk need not hold a track's entries together.
static bool seen(const AstState& st, uint16_t k) {
  for (uint16_t j = 0; j < k; ++j)
    if (st.astab[j].cyl == st.astab[k].cyl && st.astab[j].head == st.astab[k].head) return true;
  return false;
}

int markbad(AstState& st) {
  if (!unitrestore(st, 1)) return 0;
  // Each track's copy is dropped unflushed: the next track's keep flushes
  // that, or the flush here on the way out, before anything else is
  // written. One flush a track fewer.
  bool unflushed = false;
  const auto out = [&](int rc) { return unflushed && !keepsynctrks(st, {}) ? 0 : rc; };
  uint16_t n = astn(st);
  for (uint16_t i = 0; i < n; ++i) {
    if (seen(st, i)) continue; // marked with the entry that came first
    const trkpos t{st.astab[i].cyl, st.astab[i].head, 0};
    uint8_t nlisted = 0; // a sector listed twice counts once
    for (uint8_t s = 0; s <= st.maxsec; ++s) nlisted += listed(st, t, s) ? 1 : 0;

    // A kept track may have lost its format: use the interleave measured
    // before it was changed.
    const trkimg* k = kept(st, t);
    int16_t f = k ? k->ilv : 0;
    // A track whose every sector is listed has no pair left to measure and
    // no data to keep: it gets the interleave FORMAT lays down.
    if (f <= 0 && nlisted > st.maxsec) f = st.skew;
    if (f <= 0) {
      f = ilvmeas(st, seektrk(st, t));
      if (f <= 0) {
        errf(st, "\aCan't calculate skew\n");
        return out(0);
      }
    }
    mkilv(st, f);
    if (!markone(st, t.cyl, t.head, false)) {
      if (trkimg* kk = kept(st, t)) kk->ilv = f;
      return out(0);
    }
    unflushed = true;
  }
  return out(1);
}

int markdue(AstState& st) {
  std::vector<uint8_t> buf(st.secsize);
  int due = 0;
  for (uint16_t k = 0; k < astn(st) && !due; ++k) {
    const astent& e = st.astab[k];
    const uint16_t rc = hdread(st, chs{e.cyl, e.head, e.sec}, buf.data());
    // A drive that stopped answering tells nothing more, and each further
    // read would wait out its time-out.
    if (rc & kFatal) break;
    due = rc != kErrBadBlock && rc != kErrNotFound;
  }
  return due;
}

int astsave(AstState& st) {
  keepscope scope(st);
  // The record goes first: once it is written its sectors are served from
  // their alternates, flagged or not.
  const bool mark = st.astdirty && astn(st) > 0;
  const uint8_t cnt = st.astcnt;
  for (int rc = altpublish(st); rc != 1; rc = rc < 0 ? altresume(st, cnt) : altpublish(st)) {
    // A table not valid before the save, or made so by what the retry
    // found, is never written.
    if (rc == 0 && !st.astvalid) return 0;
    if (!yesnou(st, "\aCan't write AST.  Try again (YES/NO)")) {
      if (rc < 0) altlost(st);
      return 0;
    }
  }
  if (!mark) return 1;
  for (;;) {
    outf(st, "Marking sectors found in AST\n");
    if (markbad(st)) return 1;
    if (!yesnou(st, "\aCan't mark bad blocks. Try again (YES/NO)")) {
      // Given up: the table is written, and the tracks not yet marked
      // are marked at the next save.
      st.astdirty = 1;
      return 1;
    }
  }
}

} // namespace rz
