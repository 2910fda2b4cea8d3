// The table record in words.
#include "tools/ast_record.h"

#include <algorithm>

namespace rz {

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
  if (r.count > kAstRecMaxEntries) t += " (more than the " + std::to_string(kAstRecMaxEntries) + " a sector holds)";
  t += "\n";
  for (size_t i = 0; i < r.entries.size(); ++i)
    t += "    " + std::to_string(i + 1) + ": cylinder " + std::to_string(r.entries[i].cyl) + " head " +
         std::to_string(r.entries[i].head) + " sector " + std::to_string(r.entries[i].sec) + ", alternate block " +
         std::to_string(i + 1) + "\n";
  return t;
}

} // namespace rz
