// The report of rivuzaz-disk show.
#include <ostream>
#include <string>

#include "tools/ast_record.h"
#include "tools/disk_tool.h"

namespace rz {
namespace {

std::string track_name(int c, int h) { return "cylinder " + std::to_string(c) + " head " + std::to_string(h); }

// One line of the format listing: unformatted, an interleave, or IDs in
// no single step; bad-block IDs make a track a line of its own.
std::string format_text(const TrackFormat& t) {
  if (!t.formatted) return "unformatted";
  const int f = measured_interleave(t);
  std::string s = f ? "interleave " + std::to_string(f) : "IDs in no single step";
  std::string bad;
  for (const SectorId& id : t.ids)
    if (id.flag & kIdBad) bad += " " + std::to_string(id.sec);
  if (!bad.empty()) s += ", bad-block IDs:" + bad;
  return s;
}

std::string formats(DiskImage& img) {
  const Geometry& g = img.geometry();
  std::string t = "formats:\n";
  int from_c = 0, from_h = 0;
  std::string run = format_text(img.track(0, 0));
  auto close = [&](int c, int h) {
    t += "  " + track_name(from_c, from_h);
    if (c != from_c || h != from_h) t += " to " + track_name(c, h);
    t += ": " + run + "\n";
  };
  int last_c = 0, last_h = 0;
  for (int c = 0; c < g.cylinders; ++c)
    for (int h = 0; h < g.heads; ++h) {
      if (c == 0 && h == 0) continue;
      std::string now = format_text(img.track(c, h));
      if (now != run || now.find("bad-block") != std::string::npos) {
        close(last_c, last_h);
        from_c = c, from_h = h, run = now;
      }
      last_c = c, last_h = h;
    }
  close(last_c, last_h);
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
}

} // namespace rz
