#include "prepare/summary.h"

#include <nlohmann/json.hpp>

#include "emu/machine.h"

namespace rz {
namespace {

const char* check_name(CheckKind k) {
  switch (k) {
  case CheckKind::read: return "read";
  case CheckKind::write: return "write";
  case CheckKind::none: break;
  }
  return "none";
}

std::string plural(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

std::string summary_text(const Summary& s) {
  std::string t = s.image + ": " + s.type + ", " + std::to_string(s.geometry.cylinders) + " cylinders, " +
                  std::to_string(s.geometry.heads) + " heads" + (s.made ? " (made now)" : "") + "\n";
  t += "  " + plural(int64_t(s.units.size()), "logical unit", "logical units");
  if (s.check != CheckKind::none)
    t += ", " + plural(s.sectors_checked, "sector", "sectors") + " checked (" + check_name(s.check) + ")";
  t += ", " + plural(int64_t(s.listed.size()), "sector", "sectors") + " listed in the AST\n";
  for (const astent& e : s.listed)
    t += "  bad: cylinder " + std::to_string(e.cyl) + " head " + std::to_string(e.head) + " sector " +
         std::to_string(e.sec) + "\n";
  if (s.init)
    for (size_t u = 0; u < s.units.size(); ++u)
      t += "  unit " + std::to_string(u) + ": volume " + s.units[u].label + ", " +
           std::to_string(s.units[u].blocks) + " blocks from block " + std::to_string(s.units[u].first_block) + "\n";
  t += "  emulated drive time " + clock_time(s.drive_ns) + "\n";
  if (!s.export_out.empty()) t += "  exported to " + s.export_out + (s.vhd ? " (VHD)" : "") + "\n";
  return t;
}

std::string summary_json(const Summary& s) {
  nlohmann::ordered_json j;
  j["image"] = s.image;
  j["type"] = s.type;
  j["cylinders"] = s.geometry.cylinders;
  j["heads"] = s.geometry.heads;
  j["made"] = s.made;
  j["check"] = check_name(s.check);
  j["units"] = s.units.size();
  j["sectors_checked"] = s.sectors_checked;
  j["sectors_listed"] = s.listed.size();
  j["listed"] = nlohmann::ordered_json::array();
  for (const astent& e : s.listed) j["listed"].push_back({{"cylinder", e.cyl}, {"head", e.head}, {"sector", e.sec}});
  j["volumes"] = nlohmann::ordered_json::array();
  if (s.init)
    for (size_t u = 0; u < s.units.size(); ++u)
      j["volumes"].push_back({{"unit", u},
                              {"label", s.units[u].label},
                              {"first_block", s.units[u].first_block},
                              {"blocks", s.units[u].blocks}});
  j["drive_time_ns"] = s.drive_ns;
  j["drive_time"] = clock_time(s.drive_ns);
  if (s.export_out.empty())
    j["export"] = nullptr;
  else
    j["export"] = {{"out", s.export_out}, {"vhd", s.vhd}};
  // A path need not be UTF-8; what cannot be shown is replaced.
  return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

} // namespace rz
