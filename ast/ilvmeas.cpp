// Measuring a track's interleave from the sector IDs passing the heads.
//
// Two turns of IDs are read, one scan each, so every ID lands in its slot
// of the turn even when others between cannot be read. The readable IDs
// are then laid against the order the format gives for each factor: on a
// 17-sector track any two of them fix the factor. A track laid down in
// another order falls back to the distances between consecutive sectors,
// the same value three times in a row.
#include "ast/ast.h"
#include "ast/mark.h"
#include "hdc/driveops.h"
#include "hdc/ilv.h"

namespace rz {

namespace {

constexpr int kTurns = 2; // a second turn gives an ID missed once a chance

// The sector whose ID passed in each slot of a turn, counted from the
// first ID read; -1 where none could be read or two turns disagree.
struct Turn {
  int n = 0;
  int16_t sec[kIlvMax];
  int known = 0;
};

int trklen(const AstState& st) { return st.maxsec + 1 < kIlvMax ? st.maxsec + 1 : kIlvMax; }

Turn readturn(AstState& st, chs at) {
  Turn t;
  t.n = trklen(st);
  int16_t ids[kTurns * kIlvMax];
  rdids(st, at, ids, kTurns * t.n);
  constexpr int16_t kUnset = -1, kClash = -2;
  for (int k = 0; k < t.n; ++k) t.sec[k] = kUnset;
  for (int k = 0; k < kTurns * t.n; ++k) {
    int16_t& s = t.sec[k % t.n];
    if (ids[k] < 0 || ids[k] >= t.n || s == kClash) continue;
    s = s == kUnset || s == ids[k] ? ids[k] : kClash;
  }
  for (int k = 0; k < t.n; ++k) {
    if (t.sec[k] < 0) t.sec[k] = -1;
    else ++t.known;
  }
  return t;
}

// Whether the IDs read lie as the format lays them for factor f, turned
// by some number of slots (a scan does not tell where the index is).
bool fits(const Turn& t, int16_t f) {
  ilvent tab[kIlvMax];
  mkilv(tab, t.n, f);
  int slot[kIlvMax];
  for (int k = 0; k < t.n; ++k) slot[tab[k].sec] = k;
  int shift = -1;
  for (int k = 0; k < t.n; ++k) {
    if (t.sec[k] < 0) continue;
    const int r = (slot[t.sec[k]] - k + t.n) % t.n;
    if (shift < 0) shift = r;
    else if (r != shift) return false;
  }
  return true;
}

bool listed(AstState& st, chs at, int16_t s) { return astfind(st, chs{at.cyl, at.head, uint8_t(s)}) != 0; }

// The factor from the distances of the pairs (0, 1) to (maxsec - 2,
// maxsec - 1): the IDs passing from one to the next, counting the latter.
// Pairs with a listed or unread sector are passed over.
int16_t byruns(AstState& st, chs at, const Turn& t) {
  int slot[kIlvMax];
  for (int s = 0; s < t.n; ++s) slot[s] = -1;
  for (int k = 0; k < t.n; ++k)
    if (t.sec[k] >= 0) slot[t.sec[k]] = slot[t.sec[k]] == -1 ? k : -2; // a sector twice is no use
  ilvrun run;
  for (int16_t i = 0; i + 1 < st.maxsec && i + 1 < t.n; ++i) {
    if (listed(st, at, i) || listed(st, at, i + 1)) continue;
    if (slot[i] < 0 || slot[i + 1] < 0) continue;
    const int16_t d = int16_t((slot[i + 1] - slot[i] + t.n) % t.n);
    if (run.take(d)) return d;
  }
  return -1;
}

} // namespace

int16_t ilvmeas(AstState& st, chs at) {
  const Turn t = readturn(st, at);
  // Nothing on the track to measure: it gets the interleave FORMAT gives.
  if (t.known == 0) return st.skew;
  int16_t found = -1;
  int nfit = 0;
  bool skewfits = false;
  for (int16_t f = 1; f < t.n; ++f) {
    if (!fits(t, f)) continue;
    found = f;
    ++nfit;
    skewfits |= f == st.skew;
  }
  if (nfit == 1) return found;
  // Too few IDs to tell the factors apart (one alone fits them all): the
  // one FORMAT lays down is the likeliest.
  if (nfit > 1 && skewfits) return st.skew;
  return byruns(st, at, t);
}

} // namespace rz
