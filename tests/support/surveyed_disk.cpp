#include "tests/support/surveyed_disk.h"

#include "tests/support/chip_rig.h"
#include "tests/support/prepared_disk.h"
#include "tests/support/session.h"

namespace rz::test {

SurveyedDisk surveyed_disk(const std::string& path) {
  SurveyedDisk d;
  d.path = path;
  d.listed = {{5, 3, 7}, {20, 2, 3}}; // unit 0's data area, unit 1's
  prepared_disk(path, d.listed);
  // Every kind the tool knows, from cylinder 10 head 0 on, a sector each.
  for (int k = 1; k <= 6; ++k) { // uncorrectable to write-fault, one bit each
    const Defect def{10 + k / 4, k % 4, k, DefectKind(1 << (k - 1))};
    add_defect(path, def.cylinder, def.head, def.sector, def.kind);
    d.defects.push_back(def);
  }
  d.flagged_only = {30, 2, 4};
  ChipRig rig({path});
  auto ids = interleaved(7);
  for (auto& id : ids)
    if (id.sec == d.flagged_only.sec) id.flag = kIdBad;
  rig.format(d.flagged_only.cyl, d.flagged_only.head, ids);
  d.clean = {25, 1, 8};
  return d;
}

} // namespace rz::test
