// What `rivuzaz prepare` was asked to do, as the command line gives it.
// The words are checked against the drive type later (prepare/plan.h).
#pragma once

#include <string>
#include <vector>

namespace rz {

// The surface check of a prepare run: none, RDCHK or WRTCHK.
enum class CheckKind { none, read, write };

// The options, as parsed; the plan checks them against the configuration.
struct PrepareOptions {
  std::string image;
  std::string type;                   // a drive type's name or its menu number
  std::string config = "RIVUZAZ.CNF"; // the set-up question's default
  int skew = 0;                       // 0: the program's default
  CheckKind check = CheckKind::read;
  bool init = false;
  std::vector<std::string> labels; // one a logical unit, from unit 0
  std::vector<std::string> bad;    // C:H:S words
  std::string export_out;          // empty: no export
  bool vhd = false;
  bool json = false;
};

} // namespace rz
