#include "tools/ast_record.h"

#include <algorithm>

#include "platform/le.h"

namespace rz {

bool decode_ast_record(const uint8_t* s, AstRecord* rec) {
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
  const int n = std::min<int>(rec->count, kAstMaxEntries);
  for (int i = 0; i < n; ++i) {
    const uint8_t* e = s + kRecEntries + kRecEntrySize * i;
    rec->entries.push_back({r16l(e), e[2], e[3]});
  }
  return true;
}

std::string describe_ast_record(const AstRecord& r) {
  std::string t = "block 0: bad-sector table record\n";
  t += "  highest cylinder " + std::to_string(r.maxcyl) + ", head " + std::to_string(r.maxhead) + ", sector " +
       std::to_string(r.maxsec) + "; write precompensation cylinder " + std::to_string(r.wpc4 * 4) +
       ", step rate " + std::to_string(r.steprate) + ", landing zone cylinder " + std::to_string(r.lzcyl) + "\n";
  const int luns = std::min<int>(r.maxlun, 7) + 1;
  for (int n = 0; n < luns; ++n)
    t += "  logical unit " + std::to_string(n) + ": from cylinder " + std::to_string(r.units[n].scyl) + " head " +
         std::to_string(r.units[n].shead) + ", " + std::to_string(r.units[n].ntrks) + " tracks\n";
  t += "  " + std::to_string(r.count) + (r.count == 1 ? " entry" : " entries");
  if (r.count > kAstMaxEntries) t += " (more than the " + std::to_string(kAstMaxEntries) + " a sector holds)";
  t += "\n";
  for (size_t i = 0; i < r.entries.size(); ++i)
    t += "    " + std::to_string(i + 1) + ": cylinder " + std::to_string(r.entries[i].cyl) + " head " +
         std::to_string(r.entries[i].head) + " sector " + std::to_string(r.entries[i].sec) + ", alternate block " +
         std::to_string(i + 1) + "\n";
  return t;
}

} // namespace rz
