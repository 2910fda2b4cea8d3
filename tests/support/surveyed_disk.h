// The prepared disk of prepared_disk.h with something of every kind a
// survey of the surface shows: two listed sectors (flagged at EXIT), one
// media defect of each kind, a track whose ID of one sector is flagged
// bad without being listed, and a clean sector.
#pragma once

#include <string>
#include <vector>

#include "commands/state.h"
#include "emu/disk_defs.h"

namespace rz::test {

struct SurveyedDisk {
  std::string path;
  std::vector<astent> listed;     // in block order; alternates 1, 2
  std::vector<Defect> defects;    // one of each kind, in block order
  astent flagged_only, clean;
};

SurveyedDisk surveyed_disk(const std::string& path);

} // namespace rz::test
