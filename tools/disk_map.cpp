#include "tools/disk_map.h"

#include "platform/keep_file.h"

#include <algorithm>
#include <set>

#include "tools/bitmap_font.h"
#include "tools/format_runs.h"
#include "tools/map_legend.h"
#include "tools/map_palette.h"
#include "tools/out_file.h"
#include "tools/tool_fail.h"

namespace rz {
namespace {

using namespace palette;

constexpr int kMargin = 12;
constexpr int kTitleH = 24, kFaultH = 26; // the title and the drive fault lines, font at twice its size
constexpr int kUnitBandH = 12, kAxisH = 11, kIlvBandH = 16;
constexpr int kHeadLabelW = 4 * kCharW;
constexpr int kStripH = 4;
constexpr int kLegendGap = 24;

int clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

std::string upper_name(std::string_view s) {
  std::string t(s);
  for (char& c : t) c = char(std::toupper(static_cast<unsigned char>(c)));
  return t;
}

struct Cell {
  Rgb base, top, middle, bottom;
};

Cell cell_of(const DiskImage& img, const DriverView* view, int c, int h, int s) {
  const TrackFormat& t = img.track(c, h);
  const int64_t b = (int64_t(c) * img.geometry().heads + h) * kSectorsPerTrack + s;
  Rgb base = kUnformatted;
  if (t.formatted) {
    base = kFormatted;
    if (view && b <= view->alternates())
      base = b >= 1 && b <= int64_t(view->record().entries.size()) ? kAlternateUsed : kAlternate;
  }
  Cell cell{base, base, base, base};
  if (DefectKind k = img.defect(c, h, s); k != DefectKind::none) cell.top = defect_colour(k);
  if (view && view->listed(b)) cell.middle = kMark;
  if (t.formatted) {
    const int slot = t.slot_of(s);
    if (slot >= 0 && (t.ids[size_t(slot)].flag & kIdBad)) cell.bottom = kMark;
  }
  return cell;
}

// The cylinders' interleave for the band under the map: one factor when
// every track of the cylinder has it, 0 for IDs in no single step, -1
// when none is formatted, -2 when they differ.
int cylinder_interleave(const DiskImage& img, int c) {
  int seen = -1;
  for (int h = 0; h < img.geometry().heads; ++h) {
    const FormatRun r = track_run(img.track(c, h), 0);
    const int f = r.formatted ? r.interleave : -1;
    if (h > 0 && f != seen) return -2;
    seen = f;
  }
  return seen;
}

void draw_cells(Raster& r, const MapLayout& m, const DiskImage& img, const DriverView* view) {
  const Geometry& g = img.geometry();
  for (int c = 0; c < g.cylinders; ++c)
    for (int h = 0; h < g.heads; ++h)
      for (int s = 0; s < kSectorsPerTrack; ++s) {
        const Cell cell = cell_of(img, view, c, h, s);
        const int x = m.cell_x(c), y = m.cell_y(h, s);
        r.fill(x, y, m.cell_w, m.third, cell.top);
        r.fill(x, y + m.third, m.cell_w, m.third, cell.middle);
        r.fill(x, y + 2 * m.third, m.cell_w, m.third, cell.bottom);
      }
}

// Heads at the left, cylinder numbers above.
void draw_axes(Raster& r, const MapLayout& m, const Geometry& g) {
  for (int h = 0; h < g.heads; ++h)
    r.text(kMargin, m.cell_y(h, 0) + (m.head_h - kStripH - kGlyphH) / 2, "H" + std::to_string(h), kInk);
  int step = 1;
  for (int s : {1, 2, 5, 10, 20, 25, 50, 100, 200, 500})
    if ((step = s) * m.cell_w >= text_width("1000") + 6) break;
  for (int c = 0; c < g.cylinders; c += step) {
    const int x = m.cell_x(c);
    r.fill(x, m.grid_y - 3, 1, 3, kInk);
    r.text(x, m.grid_y - kAxisH, std::to_string(c), kInk);
  }
}

// Where the alternate area and each unit begin and end, as linear tracks,
// with a label for each beginning.
struct Boundaries {
  std::set<int64_t> at;
  std::vector<std::pair<int64_t, std::string>> starts;
};

Boundaries boundaries(const DriverView* view, const Geometry& g) {
  Boundaries b;
  if (!view) return b;
  b.starts.push_back({0, "ALT"});
  b.at.insert((view->alternates() + 1) / kSectorsPerTrack);
  for (int n = 0; n < view->units(); ++n) {
    const UnitSpan u = view->unit(n);
    const int64_t first = u.first / kSectorsPerTrack;
    b.starts.push_back({first, "U" + std::to_string(n)});
    b.at.insert(first);
    b.at.insert(first + view->record().units[n].ntrks);
  }
  b.at.erase(0);
  b.at.erase(g.tracks());
  return b;
}

// A tick in every head's strip where a boundary crosses it, and the
// labels of the beginnings in the band above the cylinder numbers.
void draw_boundaries(Raster& r, const MapLayout& m, const Geometry& g, const Boundaries& b) {
  const int tick = std::max(1, m.cell_w / 2);
  for (int64_t t : b.at)
    for (int h = 0; h < g.heads; ++h) {
      // Track t is cylinder t / heads, head t % heads; on the heads above
      // that one the boundary falls a cylinder later.
      const int64_t c = t / g.heads + (h < t % g.heads ? 1 : 0);
      if (c < g.cylinders) r.fill(m.cell_x(int(c)), m.strip_y(h) + 1, tick, kStripH - 1, kInk);
    }
  const int y = m.grid_y - kAxisH - kUnitBandH;
  for (size_t i = 0; i < b.starts.size(); ++i) {
    const int x = m.cell_x(int(b.starts[i].first / g.heads));
    const int next = i + 1 < b.starts.size() ? m.cell_x(int(b.starts[i + 1].first / g.heads)) : r.width();
    r.fill(x, y, 1, kUnitBandH - 2, kInk);
    if (x + 3 + text_width(b.starts[i].second) < next) r.text(x + 3, y + 1, b.starts[i].second, kInk);
  }
}

// Under the map, each run of cylinders of one interleave, labelled where
// the label fits.
void draw_interleaves(Raster& r, const MapLayout& m, const DiskImage& img) {
  const int cyls = img.geometry().cylinders, y = m.grid_y + m.grid_h + 3;
  for (int from = 0; from < cyls;) {
    const int f = cylinder_interleave(img, from);
    int to = from;
    while (to + 1 < cyls && cylinder_interleave(img, to + 1) == f) ++to;
    const int x = m.cell_x(from), w = (to - from + 1) * m.cell_w;
    if (f != -1) {
      r.fill(x, y, w, 1, kInk);
      r.fill(x, y, 1, 4, kInk);
      r.fill(x + w - 1, y, 1, 4, kInk);
      const std::string lng = f == -2 ? "MIXED" : f == 0 ? "NO SINGLE STEP" : "INTERLEAVE " + std::to_string(f);
      const std::string shrt = f == -2 ? "M" : f == 0 ? "?" : std::to_string(f);
      for (const std::string& s : {lng, shrt})
        if (text_width(s) + 2 <= w) {
          r.text(x + (w - text_width(s)) / 2, y + 5, s, kInk);
          break;
        }
    }
    from = to + 1;
  }
}

std::vector<LegendLine> legend(const DiskImage& img, const DriverView* view, const std::string& why_none) {
  const Geometry& g = img.geometry();
  std::vector<LegendLine> l;
  l.push_back({"ONE CELL A SECTOR, IN THIRDS:", {}, {}, {}, {}, false});
  l.push_back({"TOP: MEDIA DEFECT", kFormatted, kVermillion, {}, {}, false});
  l.push_back({"MIDDLE: LISTED IN BLOCK 0", kFormatted, {}, kMark, {}, false});
  l.push_back({"BOTTOM: ID FLAGGED BAD", kFormatted, {}, {}, kMark, false});
  l.push_back({"SECTORS:", {}, {}, {}, {}, true});
  l.push_back({"UNFORMATTED", kUnformatted, {}, {}, {}, false});
  l.push_back({"FORMATTED", kFormatted, {}, {}, {}, false});
  l.push_back({"ALTERNATE AREA", kAlternate, {}, {}, {}, false});
  l.push_back({"ALTERNATE IN USE", kAlternateUsed, {}, {}, {}, false});
  l.push_back({"MEDIA DEFECTS (TOP THIRD):", {}, {}, {}, {}, true});
  // Every kind the image tool knows, in its order.
  for (DefectKind k : kBaseDefectKinds) {
    std::string name = defect_name(k);
    name.resize(std::min(name.size(), name.find(':'))); // a count is the sector's own
    l.push_back({upper_name(name), kFormatted, defect_colour(k), {}, {}, false});
  }
  l.push_back({"TICKS UNDER THE HEADS: WHERE", {}, {}, {}, {}, true});
  l.push_back({"THE AREAS BELOW BEGIN AND END", {}, {}, {}, {}, false});
  if (view) {
    l.push_back({"ALT: ALTERNATE AREA, " + std::to_string((view->alternates() + 1) / kSectorsPerTrack) + " TRACKS",
                 {}, {}, {}, {}, false});
    for (int n = 0; n < view->units(); ++n) {
      const AstUnit& u = view->record().units[n];
      l.push_back({"U" + std::to_string(n) + ": UNIT " + std::to_string(n) + ", CYL " + std::to_string(u.scyl) +
                       " HEAD " + std::to_string(u.shead) + ", " + std::to_string(u.ntrks) + " TRACKS",
                   {}, {}, {}, {}, false});
    }
    const size_t n = view->record().entries.size();
    l.push_back({std::to_string(n) + (n == 1 ? " SECTOR" : " SECTORS") + " LISTED IN BLOCK 0", {}, {}, {}, {}, false});
  } else {
    bool first = true;
    for (const std::string& s : wrap(upper_name(why_none), 34)) {
      l.push_back({s, {}, {}, {}, {}, first});
      first = false;
    }
  }
  l.push_back({"CYLINDERS 0-" + std::to_string(g.cylinders - 1) + " LEFT TO RIGHT,", {}, {}, {}, {}, true});
  l.push_back({"HEADS 0-" + std::to_string(g.heads - 1) + " DOWN, SECTORS 0-16 IN EACH", {}, {}, {}, {}, false});
  l.push_back({"COLOURS: OKABE-ITO PALETTE", {}, {}, {}, {}, true});
  return l;
}

// A drive fault: a striped frame round the whole picture and its name at
// the top.
void draw_fault(Raster& r, DriveFault f) {
  const int y = kMargin + kTitleH;
  if (f == DriveFault::none) {
    r.text(kMargin, y + 5, "DRIVE FAULT: NONE", kInk, 2);
    return;
  }
  const std::string s = "DRIVE FAULT: " + upper_name(fault_name(f));
  r.fill(kMargin, y, text_width(s, 2) + 12, kFaultH - 4, kVermillion);
  r.text(kMargin + 6, y + 4, s, kWhite, 2);
  constexpr int band = 6;
  for (int yy = 0; yy < r.height(); ++yy)
    for (int xx = 0; xx < r.width(); ++xx)
      if (xx < band || yy < band || xx >= r.width() - band || yy >= r.height() - band)
        r.fill(xx, yy, 1, 1, (xx + yy) / 8 % 2 ? kVermillion : kBlack);
}

} // namespace

MapLayout map_layout(const Geometry& g) {
  MapLayout m;
  m.cell_w = clamp(1024 / std::max(g.cylinders, 1), 1, 8);
  m.third = clamp(880 / (std::max(g.heads, 1) * (3 * kSectorsPerTrack + kStripH)), 1, 3);
  m.strip_h = kStripH;
  m.head_h = 3 * m.third * kSectorsPerTrack + kStripH;
  m.grid_x = kMargin + kHeadLabelW;
  m.grid_y = kMargin + kTitleH + kFaultH + kUnitBandH + kAxisH;
  m.grid_w = g.cylinders * m.cell_w;
  m.grid_h = g.heads * m.head_h;
  return m;
}

Raster draw_map(DiskImage& img, const DriverView* view, const std::string& why_none) {
  const Geometry& g = img.geometry();
  const MapLayout m = map_layout(g);
  const std::vector<LegendLine> lines = legend(img, view, why_none);
  const LegendSize ls = legend_size(lines);
  const int legend_x = m.grid_x + m.grid_w + kLegendGap, legend_y = m.grid_y - kAxisH - kUnitBandH;
  const std::string title = img.path().substr(img.path().rfind('/') + 1) + ": " + std::to_string(g.cylinders) +
                            " CYLINDERS * " + std::to_string(g.heads) + " HEADS * 17 SECTORS";
  const int w = std::max({legend_x + ls.w, kMargin + text_width(title, 2), kMargin + text_width("DRIVE FAULT: WRITE-FAULT", 2) + 12}) + kMargin;
  const int h = std::max(m.grid_y + m.grid_h + kIlvBandH, legend_y + ls.h) + kMargin;
  Raster r(w, h, kBackground);
  r.text(kMargin, kMargin, upper_name(title), kInk, 2);
  draw_cells(r, m, img, view);
  draw_axes(r, m, g);
  draw_boundaries(r, m, g, boundaries(view, g));
  draw_interleaves(r, m, img);
  draw_legend(r, legend_x, legend_y, lines);
  draw_fault(r, img.spec().fault);
  return r;
}

void map_image(FileIo& io, const std::string& image, const std::string& png, bool replace, std::ostream& out) {
  std::string why;
  auto img = DiskImage::open(image, DiskImage::Access::read_only, io, &why);
  if (!img) throw Failure{why};
  // The map shows the disk as the next session puts it back.
  if (std::string kept = keep_pending(io, *img); !kept.empty()) throw Failure{kept};
  DriverView view;
  const bool valid = DriverView::load(*img, &view, &why);
  if (!valid) why = why.substr(why.find(": ") + 2); // the legend names no path
  const Raster r = draw_map(*img, valid ? &view : nullptr, why);
  std::string e;
  const std::vector<uint8_t> bytes = r.png(&e);
  if (bytes.empty()) throw Failure{png + ": " + e};
  OutFile f(io, png, replace, image_files(image));
  if (e = f.open(); !e.empty()) throw Failure{e};
  if (e = f.write(bytes.data(), bytes.size()); !e.empty()) throw Failure{e};
  if (e = f.commit(); !e.empty()) throw Failure{e};
  out << image + ": map of " + std::to_string(img->geometry().cylinders) + " cylinders, " +
             std::to_string(img->geometry().heads) + " heads to " + png + " (" + std::to_string(r.width()) + " x " +
             std::to_string(r.height()) + " pixels)\n";
}

} // namespace rz
