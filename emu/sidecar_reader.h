// The parse events of a description (see sidecar.h), checked as they come
// against what the format holds: an object of known fields, one of them a
// list of defect objects of known fields, each value of its field's type,
// no name longer than the longest the format has. The first event that
// does not fit stops the parse, so that a hostile text costs no more than
// the events before it.
//
// What it keeps is what decoding needs: the fields of the top object
// ("defects" only as an empty list), and, when asked, each element of one
// defect list, handed over on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "emu/disk_defs.h"

namespace rz {

// The longest string or field name a description holds: a defect kind
// (fault names and field names are shorter).
constexpr size_t kLongestSidecarName = kLongestDefectName;

// The full reading's parse events: refuses what a description cannot
// hold as it comes, and hands each defect of the chosen list over.
class SidecarReader final : public nlohmann::json_sax<nlohmann::json> {
 public:
  using json = nlohmann::json; // the parser the events come from
  // The defect list to hand over: the n-th "defects" field (1 on), 0 none.
  explicit SidecarReader(int list = 0, std::function<void(const json&)> defect = nullptr)
      : list_(list), defect_(std::move(defect)) {}

  json fields = json::object();
  int lists = 0;       // "defects" fields seen; the last one counts
  std::string refused; // why the parse stopped, when the text did not fit

  bool null() override { return value(Got::null, nullptr); }
  bool boolean(bool v) override { return value(Got::flag, v); }
  bool number_integer(number_integer_t v) override { return value(Got::whole, v); }
  bool number_unsigned(number_unsigned_t v) override { return value(Got::whole, v); }
  bool number_float(number_float_t v, const string_t&) override { return value(Got::fraction, v); }
  bool string(string_t& v) override { return short_enough(v) && value(Got::name, v); }
  bool binary(binary_t&) override { return value(Got::null, nullptr); } // JSON text has none
  bool start_object(std::size_t) override;
  bool start_array(std::size_t) override;
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& k) override;
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  enum class In { top, list, item };                       // what an open container is
  enum class Got { null, flag, whole, fraction, name, list, object }; // what a value is

  bool value(Got got, json v);
  bool close();
  bool refuse(std::string why);
  bool short_enough(const std::string& s);
  // Whether the value fits the field named by the last key; else refuses.
  bool fits(Got got);
  enum class Want : uint8_t { whole, flag, name, whole_or_name, list }; // what a field takes
  struct Field {
    const char* name;
    Want want;
  };
  static const Field kFields[8], kDefectFields[5];

  const int list_;
  std::function<void(const json&)> defect_;
  std::vector<In> frames_; // never deeper than top, list, item
  std::string key_;
  Want want_ = Want::whole; // the last key's
  json item_;
};

} // namespace rz
