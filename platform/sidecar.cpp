#include "platform/sidecar.h"

#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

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
  auto kind = k.is_string() ? parse_defect(k.get<std::string>(), &d.param) : std::nullopt;
  if (!kind || *kind == DefectKind::none) throw Bad{"unknown defect kind " + k.dump()};
  d.kind = *kind;
  // The count of an intermittent or partial defect; older descriptions
  // have none, which is 0.
  if (j.contains("count")) d.count = uint8_t(int_field(j, "count", 0, 255));
  if (std::string why = check_defect(d); !why.empty()) throw Bad{why};
  return d;
}

constexpr std::array<const char*, 8> kFields{"rivuzaz-disk", "cylinders", "heads",  "sectors",
                                             "sector_size",  "removable", "fault", "defects"};
constexpr std::array<const char*, 5> kDefectFields{"cylinder", "head", "sector", "kind", "count"};

template <size_t N>
bool one_of(const std::string& key, const std::array<const char*, N>& names) {
  for (const char* n : names)
    if (key == n) return true;
  return false;
}

// Builds from the parse events only what decoding needs: the fields of
// the top object (a nested value only as an empty one of its type), and,
// when asked, each element of one defect list, handed over on its own.
// Anything else is passed over unkept.
class Reader final : public nlohmann::json_sax<json> {
 public:
  // The defect list to hand over: the n-th "defects" field (1 on), 0 none.
  Reader(int list = 0, std::function<void(const json&)> defect = nullptr) : list_(list), defect_(std::move(defect)) {}

  json fields = json::object();
  bool object = false; // the text is an object
  int lists = 0;       // "defects" fields seen; the last one counts

  bool null() override { return value(nullptr); }
  bool boolean(bool v) override { return value(v); }
  bool number_integer(number_integer_t v) override { return value(v); }
  bool number_unsigned(number_unsigned_t v) override { return value(v); }
  bool number_float(number_float_t v, const string_t&) override { return value(v); }
  bool string(string_t& v) override { return value(v); }
  bool binary(binary_t&) override { return value(nullptr); } // JSON text has none
  bool start_object(std::size_t) override { return open(json::object()); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& k) override {
    key_ = k;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  enum class In { top, list, item, skip }; // what an open container is

  bool value(json v) {
    place(v);
    return true;
  }
  bool open(json v) {
    frames_.push_back(place(v));
    return true;
  }
  bool close() {
    const In was = frames_.back();
    frames_.pop_back();
    if (was == In::item) defect_(item_);
    return true;
  }
  // Keeps the value (or the container just opened) where it belongs, and
  // says what a container there is.
  In place(const json& v) {
    if (frames_.empty()) {
      object = v.is_object();
      return object ? In::top : In::skip;
    }
    switch (frames_.back()) {
      case In::top:
        if (!one_of(key_, kFields)) return In::skip;
        fields[key_] = v;
        if (key_ == "defects" && ++lists == list_ && v.is_array()) return In::list;
        return In::skip;
      case In::list:
        if (v.is_object()) {
          item_ = json::object();
          return In::item;
        }
        defect_(v); // refused: not an object
        return In::skip;
      case In::item:
        if (one_of(key_, kDefectFields)) item_[key_] = v;
        return In::skip;
      case In::skip:
        return In::skip;
    }
    return In::skip;
  }

  const int list_;
  std::function<void(const json&)> defect_;
  std::vector<In> frames_;
  std::string key_;
  json item_;
};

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

void encode_sidecar(const DiskSpec& spec, const std::function<void(std::string_view)>& put) {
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
  for (size_t i = 0; i < spec.defects.size(); ++i) put((i ? ",\n    " : "\n    ") + defect_line(spec.defects[i]));
  put(spec.defects.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

std::string encode_sidecar(const DiskSpec& spec) {
  std::string text;
  encode_sidecar(spec, [&](std::string_view piece) { text += piece; });
  return text;
}

std::string decode_sidecar(std::istream& in, DiskSpec* out) {
  Reader fields;
  if (!json::sax_parse(in, &fields)) return "not valid JSON";
  if (!fields.object) return "not a disk description";
  try {
    DiskSpec spec = decode_fields(fields.fields);
    // The list as set_defect would leave it entry by entry, built in one
    // pass: a long list in a hand-made file must not take quadratic time.
    // The map is made at the first entry: most disks have none.
    std::optional<DefectMap> list;
    Reader defects(fields.lists, [&](const json& j) {
      if (!list) list.emplace(spec.geometry);
      list->set(decode_defect(j, spec.geometry));
    });
    in.clear();
    in.seekg(0);
    if (!json::sax_parse(in, &defects)) return "not valid JSON"; // changed under us
    if (list) spec.defects = list->list();
    *out = std::move(spec);
    return {};
  } catch (const Bad& b) {
    return b.why;
  }
}

std::string decode_sidecar(const std::string& text, DiskSpec* spec) {
  std::istringstream in(text);
  return decode_sidecar(in, spec);
}

} // namespace rz
