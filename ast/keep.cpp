// Keeping what a change of the disk destroys until the change is complete,
// and putting it back after an interruption.
#include "ast/keep.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ast/ast.h"
#include "ast/astrec.h"
#include "config/model.h"
#include "hdc/driveops.h"
#include "hdc/taskfile.h"
#include "formats/keep_record.h"
#include "platform/keep_store.h"
#include "platform/le.h"
#include "base/conutil.h"
#include "base/notes.h"

namespace rz {

namespace {

constexpr size_t kSecLen = kKeepSector;

// A kept copy that does not belong to the disk as it is now: never put
// back, moved where it can be looked at. 1 when nothing is kept any
// longer.
int setaside(AstState& st, const char* what) {
  std::string where;
  if (std::string why = st.keep->aside(st.curunit, &where); !why.empty()) {
    errf(st, "\aCan't set aside the copy kept beside the disk of unit %d: %s\n", int(st.curunit), why.c_str());
    st.hostfail = 1; // a host file failing, as in storefail
    return 0;
  }
  notef(st, "Set aside the copy kept beside the disk of unit %d as %s: %s\n", int(st.curunit), where.c_str(), what);
  return 1;
}

bool isrec(const uint8_t* rec) { return r16l(rec) == kAstMagic; }

// A failure of the store of kept copies is one of the host's files
// failing: said, and counted for the session's exit status.
void storefail(AstState& st, const char* what, const std::string& why) {
  errf(st, "\a%s: %s\n", what, why.c_str());
  st.hostfail = 1;
}

int store(AstState& st, const std::vector<uint8_t>& b) {
  if (std::string why = st.keep->put(st.curunit, b); !why.empty()) {
    storefail(st, "Can't keep a copy beside the disk", why);
    return 0;
  }
  return 1;
}

// Nothing else is kept for the disk: what an earlier change left is put
// back first, for only one thing can be kept at a time.
int vacant(AstState& st) {
  if (keepback(st) == 1) return 1;
  errf(st, "\aCan't keep a copy beside the disk of unit %d while an earlier one waits to be put back\n",
       int(st.curunit));
  return 0;
}

int altsback(AstState& st, const KeptAlts& b) {
  const uint8_t* before = b.before.data();
  const uint8_t* after = b.after.data();
  const uint16_t n = uint16_t(b.blk.size());
  std::vector<uint8_t> rec(kSecLen);
  if (!rdsec0(st, rec.data())) {
    errf(st, "\aCan't read block 0 to put back the alternates kept beside the disk\n");
    return 0;
  }
  if (!isrec(before) || !isrec(after))
    return setaside(st, "its tables are not tables of this program") ? 1 : 0;
  // The save ended after its record: the moves were complete.
  if (std::memcmp(rec.data(), after, kSecLen) == 0) {
    keepdrop(st);
    return 1;
  }
  // A record write cut off inside the sector leaves every byte of block 0
  // the one of the record before or of the record after: the record
  // before goes back too.
  bool torn = false;
  for (size_t i = 0; i < kSecLen; ++i) {
    if (rec[i] == before[i]) continue;
    if (rec[i] != after[i]) return setaside(st, "block 0 holds another table") ? 1 : 0;
    torn = true;
  }
  if (torn) {
    std::memcpy(rec.data(), before, kSecLen);
    if (const uint16_t rc = hdwrite(st, chs{}, rec.data())) {
      hderror(st, rc, 0);
      errf(st, "\aCan't put back the alternates kept beside the disk\n");
      return 0;
    }
  }
  for (uint16_t k = 0; k < n; ++k) {
    uint32_t blk = b.blk[k];
    if (blk < 1 || blk > altlim(st)) {
      errf(st, "\aCan't put back block %u: not an alternate sector of this disk\n", unsigned(blk));
      return 0;
    }
    std::memcpy(rec.data(), b.data.data() + size_t(k) * kSecLen, kSecLen);
    if (const uint16_t rc = hdwrite(st, blk2chs(st, blk), rec.data())) {
      hderror(st, rc, 0);
      errf(st, "\aCan't put back the alternates kept beside the disk\n");
      return 0;
    }
  }
  keepdrop(st);
  // The copy outlives a save that gave up as well as one that was cut off:
  // which of the two it was is not known here.
  notef(st, "Put back %u alternate %s of unit %d, moved by a save of the AST that was interrupted or failed\n",
        unsigned(n), n == 1 ? "sector" : "sectors", int(st.curunit));
  return 1;
}

int trackback(AstState& st, const KeptTrack& b) {
  const uint16_t n = uint16_t(b.ilv.size());
  const int16_t cyl = int16_t(b.cyl);
  const uint8_t head = b.head;
  const uint8_t* rec = b.rec.data();
  const ilvent* tab = b.ilv.data();
  const uint8_t* data = b.data.data();
  const drvdef& d = *st.curdrv;
  // A track of this drive, and a format naming each sector once.
  bool fits = n == st.maxsec + 1 && cyl >= 0 && cyl <= d.maxcyl && head <= d.maxhead;
  uint32_t seen = 0;
  for (uint16_t k = 0; fits && k < n; ++k) {
    const uint8_t sec = tab[k].sec;
    fits = sec < n && !(seen & (1u << sec));
    if (fits) seen |= 1u << sec;
  }
  if (!fits) return setaside(st, "not a track of this drive");
  if (!isrec(rec)) return setaside(st, "it names no table of this program");
  std::vector<uint8_t> now(size_t(n) * kSecLen);
  if (!rdsec0(st, now.data())) {
    errf(st, "\aCan't read block 0 to put back the track kept beside the disk\n");
    return 0;
  }
  // The copy belongs to the table that was published before the marking:
  // under any other it would put back data that is no longer there.
  if (std::memcmp(now.data(), rec, kSecLen) != 0) return setaside(st, "block 0 holds another table");
  std::vector<bool> flagged(n), rewrite(n);
  for (uint16_t k = 0; k < n; ++k) flagged[tab[k].sec] = (tab[k].flag & kIdBadBlock) != 0;
  // What the track holds now: a sector with the kept data is done, one
  // with the format's filler still waits for its data (in part, when the
  // interruption came inside its write or the format's fill: every byte
  // is then the kept one or the filler), one with other data was written
  // since and stays; one that does not read means the format itself must
  // be done again.
  bool reformat = false, any = false;
  const auto waiting = [](const uint8_t* cur, const uint8_t* kept) {
    bool differs = false;
    for (size_t i = 0; i < kSecLen; ++i) {
      if (cur[i] == kept[i]) continue;
      if (cur[i] != 0xE5) return false;
      differs = true;
    }
    return differs;
  };
  for (uint8_t s = 0; s < n; ++s) {
    if (flagged[s]) continue; // its data lives in its alternate
    uint8_t* cur = now.data() + size_t(s) * kSecLen;
    const uint8_t* kept = data + size_t(s) * kSecLen;
    if (!readok(hdread(st, chs{cyl, head, s}, cur))) {
      reformat = true;
      std::memcpy(cur, kept, kSecLen);
    } else if (waiting(cur, kept)) {
      std::memcpy(cur, kept, kSecLen);
      rewrite[s] = any = true;
    }
  }
  if (!reformat && !any) {
    keepdrop(st);
    return 1;
  }
  auto fail = [&](uint16_t rc) {
    hderror(st, rc, 0);
    errf(st, "\aCan't put back cylinder %d, head %d kept beside the disk\n", int(cyl), int(head));
    return 0;
  };
  if (reformat) {
    ilvent fmt[kIlvMax] = {};
    for (uint16_t k = 0; k < n; ++k) fmt[k] = tab[k];
    if (const uint16_t rc = hdfmttrk(st, cyl, head, fmt)) return fail(rc);
  }
  for (uint8_t s = 0; s < n; ++s) {
    if (flagged[s] || !(reformat || rewrite[s])) continue;
    if (const uint16_t rc = hdwrite(st, chs{cyl, head, s}, now.data() + size_t(s) * kSecLen)) return fail(rc);
  }
  keepdrop(st);
  notef(st, "Put back cylinder %d, head %d of unit %d, left by a bad block marking that was interrupted or failed\n",
        int(cyl), int(head), int(st.curunit));
  return 1;
}

} // namespace

int keepalts(AstState& st, const uint8_t* before, const uint8_t* after, const keptblks& k) {
  if (!st.keep) return 1;
  if (!vacant(st)) return 0;
  KeptAlts a;
  std::memcpy(a.before.data(), before, kSecLen);
  std::memcpy(a.after.data(), after, kSecLen);
  a.blk.assign(k.blk.begin(), k.blk.end());
  a.data.assign(k.data.begin(), k.data.begin() + ptrdiff_t(k.blk.size() * kSecLen));
  return store(st, encode_keep(a));
}

int keeptrk(AstState& st, int16_t cyl, uint8_t head, const ilvent* fmt) {
  if (!st.keep) return 1;
  // A retry of the same track replaces its own copy.
  std::vector<uint8_t> old;
  std::string why;
  KeptTrack t;
  bool same = st.keep->get(st.curunit, &old, &why) == 1 && decode_keep(old.data(), old.size(), &t) &&
              t.cyl == uint16_t(cyl) && t.head == head;
  if (!same && !vacant(st)) return 0;
  const uint16_t n = uint16_t(st.maxsec + 1);
  t = KeptTrack{};
  t.cyl = uint16_t(cyl);
  t.head = head;
  // The table the copy belongs to, without which it could never be
  // proven to belong to the disk.
  if (!rdsec0(st, t.rec.data())) {
    errf(st, "\aCan't keep a copy beside the disk: block 0 does not read\n");
    return 0;
  }
  t.ilv.assign(fmt, fmt + n);
  t.data.assign(st.secbuf.data(), st.secbuf.data() + size_t(n) * kSecLen);
  return store(st, encode_keep(t));
}

int keepsync(AstState& st) {
  if (!st.keep) return 1;
  if (std::string why = st.keep->sync(st.curunit); !why.empty()) {
    storefail(st, "Can't flush the disk", why);
    return 0;
  }
  return 1;
}

void keepdrop(AstState& st) {
  if (!st.keep) return;
  if (std::string why = st.keep->drop(st.curunit); !why.empty())
    storefail(st, "Can't remove the copy kept beside the disk", why);
}

int keepsynctrks(AstState& st, const std::vector<KeepStore::Track>& tracks) {
  if (!st.keep) return 1;
  if (std::string why = st.keep->sync_tracks(st.curunit, tracks); !why.empty()) {
    storefail(st, "Can't flush the disk", why);
    return 0;
  }
  return 1;
}

void keepdone(AstState& st, bool flush) {
  if (!st.keep) return;
  if (std::string why = st.keep->drop_synced(st.curunit, flush); !why.empty())
    storefail(st, "Can't remove the copy kept beside the disk", why);
}

int keepback(AstState& st) {
  if (!st.keep || !st.curdrv) return 1;
  std::vector<uint8_t> b;
  std::string why;
  switch (st.keep->get(st.curunit, &b, &why)) {
  case 0:
    return 1;
  case 1:
    break;
  case 2:
    // Not something this program kept; the next copy kept replaces a file
    // or a link, and is refused over anything else.
    errf(st, "\aIgnored %s\n", why.c_str());
    return 1;
  default:
    errf(st, "\aCan't read the copy kept beside the disk: %s\n", why.c_str());
    return -1;
  }
  KeptAlts alts;
  KeptTrack track;
  switch (keep_kind(b.data(), b.size())) {
  case KeepKind::alts:
    decode_keep(b.data(), b.size(), &alts);
    if (!unitrestore(st, 0)) return -1;
    return altsback(st, alts) ? 1 : -1;
  case KeepKind::track:
    decode_keep(b.data(), b.size(), &track);
    if (!unitrestore(st, 0)) return 0;
    return trackback(st, track);
  default:
    return setaside(st, "it is damaged") ? 1 : -1;
  }
}

} // namespace rz
