// What a prepare run will do, worked out before anything is touched: the
// drive type chosen, the image's geometry, and the commands the session
// is given at its prompt, in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "emu/disk_defs.h"
#include "platform/prepare_options.h"

namespace rz {

// How a step's messages on standard error are judged.
enum class StepKind {
  plain, // any error message fails it
  check, // a bad sector's report is what a check is for; the rest fails it
  exit,  // the save at the end
};

// One command the session is given at its prompt.
struct Step {
  std::string command; // the line typed at "Cmd: ", also the step's name
  StepKind kind = StepKind::plain;
};

// One logical unit of the chosen type.
struct PlanUnit {
  int first_cyl = 0;
  int first_block = 0;
  int blocks = 0;
  int tracks = 0;
  std::string label; // as INIT will write it; empty before INIT
};

// Everything a prepare run needs to know before it touches the image.
struct Plan {
  std::string type; // the name of the chosen drive type
  int menu = 0;     // its number in the drive selection menu
  Geometry geometry;
  std::vector<PlanUnit> units;
  std::vector<std::string> labels; // the answers to INIT's questions, unit by unit
  std::vector<Step> steps;
};

// Works out the plan from the options and the text of the configuration
// file. Empty, or the one line that says why the options cannot be done.
std::string make_plan(const PrepareOptions& o, std::string_view cnf_text, Plan* plan);

// The name of the set-up step: everything before the first prompt.
constexpr const char* kSetupStep = "set-up";

} // namespace rz
