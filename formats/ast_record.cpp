// The AST record, byte by byte.
#include "formats/ast_record.h"

#include <algorithm>
#include <cstring>

#include "platform/le.h"

namespace rz {

void encode_ast_record(const AstRecord& r, uint8_t* s, size_t size) {
  // Clears first, so the bytes after the last entry are zero without being written again.
  std::memset(s, 0, size);
  w16l(s + kRecMagic, kAstMagic);
  w16l(s + kRecMaxcyl, r.maxcyl);
  s[kRecMaxhead] = r.maxhead;
  s[kRecMaxsec] = r.maxsec;
  s[kRecMaxlun] = r.maxlun;
  s[kRecWpc] = r.wpc4;
  s[kRecStep] = r.steprate;
  w16l(s + kRecLz, r.lzcyl);
  // All eight slots are written as given, whatever maxlun says; the caller keeps those above it
  // zero. The last takes bytes 46 to 50, just before the count.
  for (int n = 0; n < kRecUnitSlots; ++n) {
    uint8_t* u = s + kRecUnits + kRecUnitSize * n;
    w16l(u, r.units[n].scyl);
    u[2] = r.units[n].shead;
    w16l(u + 3, r.units[n].ntrks);
  }
  s[kRecCount] = r.count;
  // The last entry that fits, number 114, starts at 52 + 4 * 114 = 508 and ends with byte 511. The
  // count above is not lowered to match.
  const size_t n = std::min<size_t>(r.entries.size(), kAstRecMaxEntries);
  for (size_t i = 0; i < n; ++i) {
    uint8_t* e = s + kRecEntries + kRecEntrySize * i;
    w16l(e, r.entries[i].cyl);
    e[2] = r.entries[i].head;
    e[3] = r.entries[i].sec;
  }
}

bool decode_ast_record(const uint8_t* s, AstRecord* rec) {
  // Returns before *rec is touched, so the caller's record survives a sector without the magic.
  if (r16l(s + kRecMagic) != kAstMagic) return false;
  *rec = AstRecord{};
  rec->maxcyl = r16l(s + kRecMaxcyl);
  rec->maxhead = s[kRecMaxhead];
  rec->maxsec = s[kRecMaxsec];
  rec->maxlun = s[kRecMaxlun];
  rec->wpc4 = s[kRecWpc];
  rec->steprate = s[kRecStep];
  rec->lzcyl = r16l(s + kRecLz);
  for (int n = 0; n < kRecUnitSlots; ++n) {
    const uint8_t* u = s + kRecUnits + kRecUnitSize * n;
    rec->units[n] = {r16l(u), u[2], r16l(u + 3)};
  }
  rec->count = s[kRecCount];
  // A count of 200 gives 115 entries, while rec->count stays 200.
  const int n = std::min<int>(rec->count, kAstRecMaxEntries);
  rec->entries.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    const uint8_t* e = s + kRecEntries + kRecEntrySize * i;
    rec->entries.push_back({r16l(e), e[2], e[3]});
  }
  return true;
}

} // namespace rz
