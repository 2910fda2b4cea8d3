#include "tools/show_json.h"

#include <nlohmann/json.hpp>
#include <string>

#include "tools/ast_record.h"
#include "tools/driver_view.h"
#include "tools/export_lines.h"
#include "tools/format_runs.h"
#include "tools/volume_info.h"

namespace rz {
namespace {

using ojson = nlohmann::ordered_json; // keys in the documented order

// Labels are bytes from the disk: anything that is not UTF-8 becomes U+FFFD.
std::string text(const ojson& j, int indent = -1) {
  return j.dump(indent, ' ', false, ojson::error_handler_t::replace);
}

ojson place(int64_t track, int heads) { return {{"cylinder", track / heads}, {"head", track % heads}}; }

ojson defect_json(const Defect& d) {
  return {{"cylinder", d.cylinder},
          {"head", d.head},
          {"sector", d.sector == kAllSectors ? ojson("all") : ojson(d.sector)},
          {"kind", defect_name(d.kind, d.param)},
          {"count", d.count}};
}

ojson run_json(const FormatRun& r, int heads) {
  return {{"from", place(r.first, heads)},
          {"to", place(r.last, heads)},
          {"formatted", r.formatted},
          {"interleave", r.formatted && r.interleave ? ojson(r.interleave) : ojson(nullptr)},
          {"bad_block_ids", r.bad_ids}};
}

ojson volume_json(const VolumeInfo& v) {
  return {{"label", v.label ? ojson(*v.label) : ojson(nullptr)},
          {"bytes_per_sector", v.bytes_per_sector},
          {"sectors_per_cluster", v.sectors_per_cluster},
          {"reserved_sectors", v.reserved_sectors},
          {"fats", v.fats},
          {"root_entries", v.root_entries},
          {"total_sectors", v.total_sectors},
          {"media", v.media},
          {"sectors_per_fat", v.sectors_per_fat},
          {"sectors_per_track", v.sectors_per_track},
          {"heads", v.heads},
          {"hidden_sectors", v.hidden_sectors}};
}

// Block 0's record as decoded; the volumes only where the record holds
// for this disk, as the driver would take it.
ojson record_json(DiskImage& img, const uint8_t* block0) {
  AstRecord r;
  if (!img.track(0, 0).formatted || !decode_ast_record(block0, &r)) return nullptr;
  DriverView view;
  std::string why;
  const bool valid = DriverView::decode(img.geometry(), block0, &view, &why);
  ojson j = {{"highest_cylinder", r.maxcyl},
             {"highest_head", r.maxhead},
             {"highest_sector", r.maxsec},
             {"highest_unit", r.maxlun},
             {"write_precompensation_cylinder", r.wpc4 * 4},
             {"step_rate", r.steprate},
             {"landing_zone_cylinder", r.lzcyl},
             {"valid", valid},
             {"refused", valid ? ojson(nullptr) : ojson(why)},
             {"count", r.count}};
  ojson units = ojson::array();
  const int luns = std::min<int>(r.maxlun, 7) + 1;
  for (int n = 0; n < luns; ++n) {
    std::optional<VolumeInfo> v;
    if (valid) v = read_volume(img, view, n);
    units.push_back({{"unit", n},
                     {"cylinder", r.units[n].scyl},
                     {"head", r.units[n].shead},
                     {"tracks", r.units[n].ntrks},
                     {"volume", v ? volume_json(*v) : ojson(nullptr)}});
  }
  j["units"] = units;
  ojson entries = ojson::array();
  for (size_t i = 0; i < r.entries.size(); ++i)
    entries.push_back({{"cylinder", r.entries[i].cyl},
                       {"head", r.entries[i].head},
                       {"sector", r.entries[i].sec},
                       {"alternate_block", i + 1}});
  j["entries"] = entries;
  return j;
}

ojson form_json(const ExportForm& f) {
  ojson j;
  if (f.unit >= 0) j["unit"] = f.unit;
  j["file"] = f.file;
  if (!f.command.empty()) j["export"] = f.command;
  j["cylinders"] = f.cylinders;
  j["heads"] = f.heads;
  j["mtools"] = ojson::array();
  for (const MtoolsLine& m : f.mtools) j["mtools"].push_back({{"unit", m.unit}, {"offset", m.offset}, {"line", m.line}});
  for (const auto& [key, line] : {std::pair{"qemu", &f.qemu}, {"bochs", &f.bochs}, {"dosbox", &f.dosbox}})
    if (!line->empty()) j[key] = *line;
  j["chdman"] = f.chdman;
  return j;
}

// The raw image's form, with what a drive emulator fed from it is given.
ojson image_form_json(const ExportLines& x) {
  ojson j = form_json(x.image);
  ojson bad = ojson::array();
  for (const AstEntry& e : x.listed) bad.push_back({{"cylinder", e.cyl}, {"head", e.head}, {"sector", e.sec}});
  const MeasuredInterleave& m = x.interleave;
  j["drive_emulator"] = {{"interleave", m.interleave ? ojson(m.interleave) : ojson(nullptr)},
                         {"interleave_tracks", m.tracks},
                         {"formatted_tracks", m.formatted},
                         {"bad_sectors", bad}};
  return j;
}

// "INDENT"key": [" then the elements one a line, then "INDENT]".
template <class List, class Make>
void array(std::ostream& out, const std::string& indent, const char* key, const List& list, Make make,
           const char* end = ",\n") {
  out << indent << text(key) << ": [";
  const char* sep = "\n";
  for (const auto& e : list) {
    out << sep << indent << "  " << text(make(e));
    sep = ",\n";
  }
  out << (list.empty() ? "" : "\n" + indent) << "]" << end;
}

// Block 0's record: its fields one a line, its units and entries one an
// element a line.
void record(std::ostream& out, const ojson& r) {
  if (r.is_null()) {
    out << "  \"block0\": null,\n";
    return;
  }
  out << "  \"block0\": {\n";
  for (const auto& [key, value] : r.items())
    if (!value.is_array()) out << "    " << text(key) << ": " << text(value) << ",\n";
  auto same = [](const ojson& e) { return e; };
  array(out, "    ", "units", r["units"], same);
  array(out, "    ", "entries", r["entries"], same, "\n");
  out << "  },\n";
}

// The lines for other tools: a form a line, the units' one a line each.
void tools(std::ostream& out, const ExportLines& x) {
  out << "  \"tools\": {\n";
  out << "    \"image\": " << text(image_form_json(x)) << ",\n";
  out << "    \"disk\": " << (x.disk ? text(form_json(*x.disk)) : "null") << ",\n";
  array(out, "    ", "units", x.units, form_json, "\n");
  out << "  }\n";
}

} // namespace

void describe_image_json(DiskImage& img, const uint8_t* block0, std::ostream& out) {
  const DiskSpec& s = img.spec();
  const Geometry& g = s.geometry;
  const ojson head = {{"schema", kShowJsonVersion},
                      {"image", img.path()},
                      {"cylinders", g.cylinders},
                      {"heads", g.heads},
                      {"sectors", kSectorsPerTrack},
                      {"sector_size", kSectorSize},
                      {"blocks", g.tracks() * kSectorsPerTrack},
                      {"removable", s.removable},
                      {"fault", std::string(fault_name(s.fault))}};
  out << "{\n";
  for (const auto& [key, value] : head.items()) out << "  " << text(key) << ": " << text(value) << ",\n";
  array(out, "  ", "defects", s.defects, defect_json);
  array(out, "  ", "formats", format_runs(img), [&](const FormatRun& r) { return run_json(r, g.heads); });
  record(out, record_json(img, block0));
  tools(out, export_lines(export_input(img, block0)));
  out << "}\n";
}

} // namespace rz
