// What a finished prepare run tells: a few lines for a person, or one
// JSON object for another program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/state.h"
#include "prepare/plan.h"

namespace rz {

// What a finished run did, for summary_text and summary_json.
struct Summary {
  std::string image, type;
  Geometry geometry;
  bool made = false; // the image was made by this run
  CheckKind check = CheckKind::none;
  int64_t sectors_checked = 0;
  bool init = false;
  std::vector<PlanUnit> units;
  std::vector<astent> listed; // the table in block 0
  int64_t drive_ns = 0;
  std::string export_out; // empty: no export
  bool vhd = false;
};

// A few lines for a person: the image, the units, what the check found, the export.
std::string summary_text(const Summary& s);
// One object and a line end. Keys: image, type, cylinders, heads, made,
// check, units, sectors_checked, sectors_listed, listed (cylinder, head,
// sector), volumes (unit, label, first_block, blocks; empty without
// INIT), drive_time_ns, drive_time, export (null, or out and vhd).
std::string summary_json(const Summary& s);

} // namespace rz
