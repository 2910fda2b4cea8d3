#include "platform/sidecar.h"

#include <climits>
#include <map>
#include <tuple>

#include <nlohmann/json.hpp>

namespace rz {
namespace {

using nlohmann::json;

constexpr int kVersion = 1;

struct Bad {
  std::string why;
};

const json& field(const json& j, const char* name) {
  auto it = j.find(name);
  if (it == j.end()) throw Bad{std::string("no \"") + name + "\""};
  return *it;
}

int int_field(const json& j, const char* name, int lo, int hi) {
  const json& v = field(j, name);
  if (!v.is_number_integer() || v.get<int64_t>() < lo || v.get<int64_t>() > hi)
    throw Bad{std::string("\"") + name + "\" must be a whole number from " + std::to_string(lo) + " to " +
              std::to_string(hi)};
  return v.get<int>();
}

Defect decode_defect(const json& j, const Geometry& g) {
  if (!j.is_object()) throw Bad{"a defect must be an object"};
  Defect d;
  d.cylinder = int_field(j, "cylinder", 0, g.cylinders - 1);
  d.head = int_field(j, "head", 0, g.heads - 1);
  const json& s = field(j, "sector");
  if (s.is_string() && s.get<std::string>() == "all")
    d.sector = kAllSectors;
  else
    d.sector = int_field(j, "sector", 0, kSectorsPerTrack - 1);
  const json& k = field(j, "kind");
  auto kind = k.is_string() ? parse_defect(k.get<std::string>()) : std::nullopt;
  if (!kind || *kind == DefectKind::none) throw Bad{"unknown defect kind " + k.dump()};
  d.kind = *kind;
  return d;
}

} // namespace

std::string encode_sidecar(const DiskSpec& spec) {
  using ojson = nlohmann::ordered_json; // keeps the fields in reading order
  ojson defects = ojson::array();
  for (const Defect& d : spec.defects) {
    ojson s = d.sector == kAllSectors ? ojson("all") : ojson(d.sector);
    defects.push_back({{"cylinder", d.cylinder}, {"head", d.head}, {"sector", s}, {"kind", defect_name(d.kind)}});
  }
  ojson j = {{"rivuzaz-disk", kVersion},
            {"cylinders", spec.geometry.cylinders},
            {"heads", spec.geometry.heads},
            {"sectors", kSectorsPerTrack},
            {"sector_size", kSectorSize},
            {"removable", spec.removable},
            {"fault", fault_name(spec.fault)},
            {"defects", defects}};
  return j.dump(2) + "\n";
}

std::string decode_sidecar(const std::string& text, DiskSpec* out) {
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) return "not valid JSON";
  if (!j.is_object()) return "not a disk description";
  try {
    DiskSpec spec;
    if (int_field(j, "rivuzaz-disk", 0, 1000) != kVersion) throw Bad{"unknown description version"};
    spec.geometry.cylinders = int_field(j, "cylinders", 1, kMaxCylinders);
    spec.geometry.heads = int_field(j, "heads", kMinHeads, kMaxHeads);
    int_field(j, "sectors", kSectorsPerTrack, kSectorsPerTrack);
    int_field(j, "sector_size", kSectorSize, kSectorSize);
    const json& r = field(j, "removable");
    if (!r.is_boolean()) throw Bad{"\"removable\" must be true or false"};
    spec.removable = r.get<bool>();
    const json& f = field(j, "fault");
    auto fault = f.is_string() ? parse_fault(f.get<std::string>()) : std::nullopt;
    if (!fault) throw Bad{"unknown fault " + f.dump()};
    spec.fault = *fault;
    const json& ds = field(j, "defects");
    if (!ds.is_array()) throw Bad{"\"defects\" must be a list"};
    // The list as set_defect would leave it entry by entry, built in one
    // pass: a long list in a hand-made file must not take quadratic time.
    std::map<std::tuple<int, int, int>, Defect> list;
    for (const json& dj : ds) {
      Defect d = decode_defect(dj, spec.geometry);
      if (d.sector == kAllSectors) // replaces every defect of its track
        list.erase(list.lower_bound({d.cylinder, d.head, INT_MIN}), list.upper_bound({d.cylinder, d.head, INT_MAX}));
      list[{d.cylinder, d.head, d.sector}] = d;
    }
    for (const auto& entry : list) spec.defects.push_back(entry.second);
    *out = std::move(spec);
    return {};
  } catch (const Bad& b) {
    return b.why;
  }
}

} // namespace rz
