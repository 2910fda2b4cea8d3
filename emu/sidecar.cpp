#include "emu/sidecar.h"

#include <cstdint>
#include <istream>
#include <sstream>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "emu/sidecar_plain.h"
#include "emu/sidecar_reader.h"
#include "emu/token_limit.h"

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
  auto kind = k.is_string() ? parse_defect(k.get<std::string>(), &d.param) : std::nullopt;
  if (!kind || *kind == DefectKind::none) throw Bad{"unknown defect kind " + k.dump()};
  d.kind = *kind;
  // The count of an intermittent or partial defect; older descriptions
  // have none, which is 0.
  if (j.contains("count")) d.count = uint8_t(int_field(j, "count", 0, 255));
  if (std::string why = check_defect(d); !why.empty()) throw Bad{why};
  return d;
}

// The longest token a description holds: its longest name in quotes,
// each character perhaps written as a \uXXXX escape.
constexpr size_t kLongestToken = 2 + 6 * kLongestSidecarName;

// Parses the text through the reader: empty, or why it is not a
// description.
std::string parse(TokenLimitBuf& text, SidecarReader& reader) {
  std::istream in(&text);
  if (json::sax_parse(in, &reader)) return {};
  // A token cut short may still be a value the reader refused: the cut
  // is the cause.
  if (text.too_long_at() >= 0)
    return "a string or number at byte " + std::to_string(text.too_long_at() + 1) +
           " is longer than any a description holds";
  if (!reader.refused.empty()) return reader.refused;
  return "not valid JSON";
}

DiskSpec decode_fields(const json& j) {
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
  if (!field(j, "defects").is_array()) throw Bad{"\"defects\" must be a list"};
  return spec;
}

std::string defect_line(const Defect& d) {
  return "{\"cylinder\":" + std::to_string(d.cylinder) + ",\"head\":" + std::to_string(d.head) + ",\"sector\":" +
         (d.sector == kAllSectors ? std::string("\"all\"") : std::to_string(d.sector)) + ",\"kind\":\"" +
         defect_name(d.kind, d.param) + "\"" + (d.count ? ",\"count\":" + std::to_string(d.count) : "") + "}";
}

} // namespace

namespace {

// The text of the fields, then of each defect that `each` hands to the
// function it is given.
template <class Each>
void encode(const DiskSpec& spec, Each each, const SidecarPut& put) {
  using ojson = nlohmann::ordered_json; // keeps the fields in reading order
  const ojson fields = {{"rivuzaz-disk", kVersion},
                        {"cylinders", spec.geometry.cylinders},
                        {"heads", spec.geometry.heads},
                        {"sectors", kSectorsPerTrack},
                        {"sector_size", kSectorSize},
                        {"removable", spec.removable},
                        {"fault", fault_name(spec.fault)}};
  std::string text = "{\n";
  for (const auto& [name, value] : fields.items()) text += "  " + ojson(name).dump() + ": " + value.dump() + ",\n";
  text += "  \"defects\": [";
  put(text);
  bool none = true;
  each([&](const Defect& d) {
    put((none ? "\n    " : ",\n    ") + defect_line(d));
    none = false;
  });
  put(none ? "]\n}\n" : "\n  ]\n}\n");
}

} // namespace

void encode_sidecar(const DiskSpec& spec, const SidecarPut& put) {
  encode(spec, [&](const auto& f) { for (const Defect& d : spec.defects) f(d); }, put);
}

void encode_sidecar(const DiskSpec& spec, const DefectMap& defects, const SidecarPut& put) {
  encode(spec, [&](const auto& f) { defects.each(f); }, put);
}

std::string encode_sidecar(const DiskSpec& spec) {
  std::string text;
  encode_sidecar(spec, [&](std::string_view piece) { text += piece; });
  return text;
}

std::string decode_sidecar(std::istream& in, DiskSpec* out, DefectMap* defects) {
  // A description as the programs write it is read once, by the quick
  // reading; any other text from its start again by the full one.
  if (read_plain_sidecar(*in.rdbuf(), out, defects)) return {};
  if (in.rdbuf()->pubseekpos(0, std::ios_base::in) != std::streampos(0)) return "not valid JSON";
  return decode_sidecar_full(in, out, defects);
}

std::string decode_sidecar_full(std::istream& in, DiskSpec* out, DefectMap* defects) {
  TokenLimitBuf text(*in.rdbuf(), kLongestToken);
  SidecarReader fields;
  if (std::string bad = parse(text, fields); !bad.empty()) return bad;
  try {
    DiskSpec spec = decode_fields(fields.fields);
    // Each entry set as set_defect would set it in a list, in one pass: a
    // long list in a hand-made file must not take quadratic time.
    DefectMap map(spec.geometry);
    SidecarReader reader(fields.lists, [&](const json& j) { map.set(decode_defect(j, spec.geometry)); });
    if (!text.rewind()) return "not valid JSON";
    if (std::string bad = parse(text, reader); !bad.empty()) return bad; // changed under us
    *out = std::move(spec);
    *defects = std::move(map);
    return {};
  } catch (const Bad& b) {
    return b.why;
  }
}

std::string decode_sidecar(std::istream& in, DiskSpec* out) {
  DefectMap defects;
  std::string bad = decode_sidecar(in, out, &defects);
  if (bad.empty()) out->defects = defects.list();
  return bad;
}

std::string decode_sidecar(const std::string& text, DiskSpec* spec) {
  std::istringstream in(text);
  return decode_sidecar(in, spec);
}

} // namespace rz
