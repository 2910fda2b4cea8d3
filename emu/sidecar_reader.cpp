/*
 * Checks a description while it is being parsed, with a stack of the containers still open, and
 * stops at the first event that does not fit. A key is looked up among the fields of the open
 * object and leaves its name and wanted type behind; the value event that follows is judged by
 * them and stored under that name. Closing a defect object hands it over if it belongs to the
 * chosen list, so one defect at a time is held, however long the list.
 */
#include "emu/sidecar_reader.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace rz {

const SidecarReader::Field SidecarReader::kFields[8] = {
    {"rivuzaz-disk", Want::whole}, {"cylinders", Want::whole}, {"heads", Want::whole},
    {"sectors", Want::whole},      {"sector_size", Want::whole}, {"removable", Want::flag},
    {"fault", Want::name},         {"defects", Want::list},
};
const SidecarReader::Field SidecarReader::kDefectFields[5] = {
    {"cylinder", Want::whole}, {"head", Want::whole}, {"sector", Want::whole_or_name},
    {"kind", Want::name},      {"count", Want::whole},
};

bool SidecarReader::refuse(std::string why) {
  refused = std::move(why);
  return false;
}

bool SidecarReader::short_enough(const std::string& s) {
  return s.size() <= kLongestSidecarName ||
         refuse("a name of " + std::to_string(s.size()) + " characters, longer than any a description holds");
}

bool SidecarReader::key(string_t& k) {
  if (!short_enough(k)) return false;
  const bool top = frames_.back() == In::top; // keys come only inside the top object and the defects
  const Field* first = top ? std::begin(kFields) : std::begin(kDefectFields);
  const Field* last = top ? std::end(kFields) : std::end(kDefectFields);
  const Field* f = std::find_if(first, last, [&](const Field& e) { return k == e.name; });
  if (f == last) return refuse(std::string(top ? "unknown field " : "unknown defect field ") + json(k).dump());
  key_ = k;
  want_ = f->want;
  return true;
}

bool SidecarReader::fits(Got got) {
  switch (want_) {
    case Want::whole:
      return got == Got::whole || refuse("\"" + key_ + "\" must be a whole number");
    case Want::flag:
      return got == Got::flag || refuse("\"" + key_ + "\" must be true or false");
    case Want::name:
      return got == Got::name || refuse("\"" + key_ + "\" must be a name in quotes");
    case Want::whole_or_name:
      return got == Got::whole || got == Got::name || refuse("\"" + key_ + "\" must be a whole number or \"all\"");
    case Want::list:
      return got == Got::list || refuse("\"" + key_ + "\" must be a list");
  }
  return false;
}

bool SidecarReader::start_object(std::size_t) { return value(Got::object, json::object()); }
bool SidecarReader::start_array(std::size_t) { return value(Got::list, json::array()); }

bool SidecarReader::value(Got got, json v) {
  if (frames_.empty()) {
    if (got != Got::object) return refuse("not a disk description");
    frames_.push_back(In::top);
    return true;
  }
  switch (frames_.back()) {
    case In::top:
      if (!fits(got)) return false;
      // A field given twice keeps its last value. For "defects" that value is the empty array from
      // start_array(); the elements go to item_ and never in here.
      fields[key_] = std::move(v);
      if (got == Got::list) {
        frames_.push_back(In::list);
        ++lists;
      }
      return true;
    case In::list:
      if (got != Got::object) return refuse("a defect must be an object");
      item_ = json::object();
      frames_.push_back(In::item);
      return true;
    case In::item:
      if (!fits(got)) return false;
      item_[key_] = std::move(v);
      return true;
  }
  return false;
}

bool SidecarReader::close() {
  // There is a frame to take: a container that value() accepts has pushed one, and an object or
  // list where a plain value belongs was refused by fits().
  const In was = frames_.back();
  frames_.pop_back();
  // An item lies inside a list, so lists is at least 1 here; with list_ 0 the two never match and
  // the empty defect_ is not called.
  if (was == In::item && lists == list_) defect_(item_);
  return true;
}

} // namespace rz
