// The report of rivuzaz-disk show.
#include <ostream>
#include <string>

#include "tools/ast_record.h"
#include "tools/disk_tool.h"
#include "tools/export_lines.h"
#include "tools/format_runs.h"

namespace rz {
namespace {

std::string track_name(int c, int h) { return "cylinder " + std::to_string(c) + " head " + std::to_string(h); }

// One line of the format listing: unformatted, an interleave, or IDs in
// no single step, and the bad-block IDs of a track with any.
std::string format_text(const FormatRun& r) {
  if (!r.formatted) return "unformatted";
  std::string s = r.interleave ? "interleave " + std::to_string(r.interleave) : "IDs in no single step";
  if (!r.bad_ids.empty()) s += ", bad-block IDs:";
  for (int sec : r.bad_ids) s += " " + std::to_string(sec);
  return s;
}

std::string formats(const DiskImage& img) {
  const int heads = img.geometry().heads;
  std::string t = "formats:\n";
  for (const FormatRun& r : format_runs(img)) {
    t += "  " + track_name(int(r.first / heads), int(r.first % heads));
    if (r.last != r.first) t += " to " + track_name(int(r.last / heads), int(r.last % heads));
    t += ": " + format_text(r) + "\n";
  }
  return t;
}

} // namespace

void describe_image(DiskImage& img, const uint8_t* block0, std::ostream& out) {
  const DiskSpec& s = img.spec();
  const Geometry& g = s.geometry;
  out << img.path() << ": " << g.cylinders << " cylinders, " << g.heads << " heads, 17 sectors of 512 bytes ("
      << g.tracks() * kSectorsPerTrack << " blocks)\n";
  out << "removable: " << (s.removable ? "yes" : "no") << "\n";
  out << "fault: " << fault_name(s.fault) << "\n";
  out << (s.defects.empty() ? "defects: none\n" : "defects:\n");
  for (const Defect& d : s.defects)
    out << "  " << track_name(d.cylinder, d.head)
        << (d.sector == kAllSectors ? " all sectors" : " sector " + std::to_string(d.sector)) << ": "
        << defect_name(d.kind, d.param) << "\n";
  out << formats(img);
  AstRecord rec;
  if (img.track(0, 0).formatted && decode_ast_record(block0, &rec))
    out << describe_ast_record(rec);
  else
    out << "block 0: no bad-sector table record\n";
  out << export_lines_text(export_lines(export_input(img, block0)));
}

} // namespace rz
