#include "tools/disk_map.h"

#include "emu/keep_file.h"

#include <algorithm>
#include <set>

#include "tools/bitmap_font.h"
#include "tools/format_runs.h"
#include "tools/map_legend.h"
#include "tools/map_marks.h"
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
constexpr size_t kNoteWidth = 38; // characters a line of the list of sectors

int clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

std::string upper_name(std::string_view s) {
  std::string t(s);
  for (char& c : t) c = char(std::toupper(static_cast<unsigned char>(c)));
  return t;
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

void draw_cells(Raster& r, const MapLayout& m, const DiskImage& img, const DriverView* view, const MapWindow& w) {
  std::vector<std::pair<CellBox, Cell>> marks;
  for (int c = w.cyls.first; c <= w.cyls.last; ++c)
    for (int h = w.heads.first; h <= w.heads.last; ++h)
      for (int s = 0; s < kSectorsPerTrack; ++s) {
        const Cell cell = cell_of(img, view, c, h, s);
        const int x = m.cell_x(c), y = m.cell_y(h, s);
        r.fill(x, y, m.cell_w, m.third, cell.top);
        r.fill(x, y + m.third, m.cell_w, m.third, cell.middle);
        r.fill(x, y + 2 * m.third, m.cell_w, m.third, cell.bottom);
        if (cell.marked) marks.push_back({{x, y, m.cell_w, 3 * m.third}, cell});
      }
  draw_markers(r, marks);
}

// Heads at the left, cylinder numbers above.
void draw_axes(Raster& r, const MapLayout& m, const MapWindow& w) {
  for (int h = w.heads.first; h <= w.heads.last; ++h)
    r.text(kMargin, m.cell_y(h, 0) + (m.head_h - kStripH - kGlyphH) / 2, "H" + std::to_string(h), kInk);
  int step = 1;
  for (int s : {1, 2, 5, 10, 20, 25, 50, 100, 200, 500})
    if ((step = s) * m.cell_w >= text_width("1000") + 6) break;
  for (int c = (w.cyls.first + step - 1) / step * step; c <= w.cyls.last; c += step) {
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
// labels of the beginnings in the band above the cylinder numbers (one
// that begins left of the window at its left edge).
void draw_boundaries(Raster& r, const MapLayout& m, const Geometry& g, const MapWindow& w, const Boundaries& b) {
  const int tick = std::max(1, m.cell_w / 2);
  for (int64_t t : b.at)
    for (int h = w.heads.first; h <= w.heads.last; ++h) {
      // Track t is cylinder t / heads, head t % heads; on the heads above
      // that one the boundary falls a cylinder later.
      const int64_t c = t / g.heads + (h < t % g.heads ? 1 : 0);
      if (w.cyls.has(int(c))) r.fill(m.cell_x(int(c)), m.strip_y(h) + 1, tick, kStripH - 1, kInk);
    }
  const int y = m.grid_y - kAxisH - kUnitBandH;
  auto start_cyl = [&](size_t i) { return int(b.starts[i].first / g.heads); };
  for (size_t i = 0; i < b.starts.size(); ++i) {
    const int next_cyl = i + 1 < b.starts.size() ? start_cyl(i + 1) : g.cylinders;
    if (start_cyl(i) > w.cyls.last || next_cyl <= w.cyls.first) continue;
    const int x = m.cell_x(std::max(start_cyl(i), w.cyls.first));
    const int next = next_cyl <= w.cyls.last ? m.cell_x(next_cyl) : r.width();
    r.fill(x, y, 1, kUnitBandH - 2, kInk);
    if (x + 3 + text_width(b.starts[i].second) < next) r.text(x + 3, y + 1, b.starts[i].second, kInk);
  }
}

// Under the map, each run of cylinders of one format, labelled with the
// longest name that fits.
void draw_interleaves(Raster& r, const MapLayout& m, const DiskImage& img, const Span& cyls) {
  const int y = m.grid_y + m.grid_h + 3;
  for (int from = cyls.first; from <= cyls.last;) {
    const int f = cylinder_interleave(img, from);
    int to = from;
    while (to + 1 <= cyls.last && cylinder_interleave(img, to + 1) == f) ++to;
    const int x = m.cell_x(from), w = (to - from + 1) * m.cell_w;
    r.fill(x, y, w, 1, kInk);
    r.fill(x, y, 1, 4, kInk);
    r.fill(x + w - 1, y, 1, 4, kInk);
    const std::string f_s = std::to_string(f);
    const std::vector<std::string> names =
        f == -1   ? std::vector<std::string>{"UNFORMATTED", "UNF", "U"}
        : f == -2 ? std::vector<std::string>{"MIXED", "M"}
        : f == 0  ? std::vector<std::string>{"NO SINGLE STEP", "?"}
                  : std::vector<std::string>{"INTERLEAVE " + f_s, "ILV " + f_s, f_s};
    for (const std::string& s : names)
      if (text_width(s) + 2 <= w) {
        r.text(x + (w - text_width(s)) / 2, y + 5, s, kInk);
        break;
      }
    from = to + 1;
  }
}

// The sectors of interest, each with its cell as the swatch, long ones
// carried on to a second line: the legend's second column.
std::vector<LegendLine> note_lines(const SectorNotes& n) {
  std::vector<LegendLine> l;
  l.push_back({"SECTORS OF INTEREST, C/H/S:", {}, {}, {}, {}, false});
  for (const SectorNote& e : n.first) {
    // Broken only between the parts ", " joins, never inside one.
    std::string line;
    bool first = true;
    auto flush = [&] {
      if (first) l.push_back({line, e.cell.base, e.cell.top, e.cell.middle, e.cell.bottom, false});
      else l.push_back({"  " + line, {}, {}, {}, {}, false});
      first = false;
    };
    for (size_t at = 0; at <= e.text.size();) {
      size_t end = e.text.find(", ", at);
      if (end == std::string::npos) end = e.text.size();
      const std::string part = e.text.substr(at, end - at);
      if (!line.empty() && line.size() + 2 + part.size() > kNoteWidth) {
        flush();
        line.clear();
      }
      line += (line.empty() ? "" : ", ") + part;
      at = end + 2;
    }
    flush();
  }
  if (n.total == 0) l.push_back({"NONE", {}, {}, {}, {}, false});
  if (n.total > int64_t(n.first.size()))
    l.push_back({"AND " + std::to_string(n.total - int64_t(n.first.size())) + " MORE", {}, {}, {}, {}, false});
  return l;
}

std::vector<LegendLine> legend(const DriverView* view, const std::string& why_none, const MapWindow& w) {
  std::vector<LegendLine> l;
  l.push_back({"ONE CELL A SECTOR, IN THIRDS:", {}, {}, {}, {}, false});
  l.push_back({"TOP: MEDIA DEFECT", kFormatted, kVermillion, {}, {}, false});
  l.push_back({"MIDDLE: LISTED IN BLOCK 0", kFormatted, {}, kMark, {}, false});
  l.push_back({"BOTTOM: ID FLAGGED BAD", kFormatted, {}, {}, kMark, false});
  l.push_back({"A SECTOR OF INTEREST ALSO HAS A", {}, {}, {}, {}, false});
  l.push_back({"FRAME, ITS CELL DRAWN LARGER", {}, {}, {}, {}, false});
  l.push_back({"WHERE CELLS ARE SMALL", {}, {}, {}, {}, false});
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
  l.push_back({"CYLINDERS " + std::to_string(w.cyls.first) + "-" + std::to_string(w.cyls.last) + " LEFT TO RIGHT,",
               {}, {}, {}, {}, true});
  l.push_back({"HEADS " + std::to_string(w.heads.first) + "-" + std::to_string(w.heads.last) +
                   " DOWN, SECTORS 0-16 IN EACH",
               {}, {}, {}, {}, false});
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

MapLayout map_layout(const MapWindow& w) {
  MapLayout m;
  m.cell_w = clamp(1024 / w.cyls.count(), 1, 8);
  m.third = clamp(880 / (w.heads.count() * (3 * kSectorsPerTrack + kStripH)), 1, 3);
  m.first_cyl = w.cyls.first;
  m.first_head = w.heads.first;
  m.strip_h = kStripH;
  m.head_h = 3 * m.third * kSectorsPerTrack + kStripH;
  m.grid_x = kMargin + kHeadLabelW;
  m.grid_y = kMargin + kTitleH + kFaultH + kUnitBandH + kAxisH;
  m.grid_w = w.cyls.count() * m.cell_w;
  m.grid_h = w.heads.count() * m.head_h;
  return m;
}

// "D.IMG: 615 CYLINDERS * 4 HEADS * 17 SECTORS", or the part shown.
std::string title(const DiskImage& img, const MapWindow& w) {
  const Geometry& g = img.geometry();
  std::string t = img.path().substr(img.path().rfind('/') + 1) + ": ";
  auto part = [](const Span& s, int of, const char* what) {
    return std::string(what) + " " + std::to_string(s.first) + "-" + std::to_string(s.last) + " OF " +
           std::to_string(of);
  };
  if (w.whole_of(g))
    return t + std::to_string(g.cylinders) + " CYLINDERS * " + std::to_string(g.heads) + " HEADS * 17 SECTORS";
  return t + part(w.cyls, g.cylinders, "CYLINDERS") + ", " + part(w.heads, g.heads, "HEADS");
}

Raster draw_map(DiskImage& img, const DriverView* view, const std::string& why_none, const MapWindow& win) {
  const Geometry& g = img.geometry();
  const MapLayout m = map_layout(win);
  const std::vector<LegendLine> lines = legend(view, why_none, win);
  const std::vector<LegendLine> notes = note_lines(sector_notes(img, view, win, kListedNotes));
  const LegendSize ls = legend_size(lines), ns = legend_size(notes);
  const int legend_x = m.grid_x + m.grid_w + kLegendGap, legend_y = m.grid_y - kAxisH - kUnitBandH;
  const int notes_x = legend_x + ls.w + kLegendGap;
  const std::string name = title(img, win);
  const int w = std::max({notes_x + ns.w, kMargin + text_width(name, 2),
                          kMargin + text_width("DRIVE FAULT: WRITE-FAULT", 2) + 12}) +
                kMargin;
  const int h = std::max({m.grid_y + m.grid_h + kIlvBandH, legend_y + ls.h, legend_y + ns.h}) + kMargin;
  Raster r(w, h, kBackground);
  r.text(kMargin, kMargin, upper_name(name), kInk, 2);
  draw_cells(r, m, img, view, win);
  draw_axes(r, m, win);
  draw_boundaries(r, m, g, win, boundaries(view, g));
  draw_interleaves(r, m, img, win.cyls);
  draw_legend(r, legend_x, legend_y, lines);
  draw_legend(r, notes_x, legend_y, notes);
  draw_fault(r, img.spec().fault);
  return r;
}

void map_image(FileIo& io, const MapArgs& a, std::ostream& out) {
  std::string why;
  auto img = DiskImage::open(a.image, DiskImage::Access::read_only, io, &why);
  if (!img) throw Failure{why};
  const Geometry& g = img->geometry();
  const MapWindow win = map_window(g, a.cylinders, a.heads);
  // The map shows the disk as the next session puts it back.
  if (std::string kept = keep_pending(io, *img); !kept.empty()) throw Failure{kept};
  DriverView view;
  const bool valid = DriverView::load(*img, &view, &why);
  if (!valid) why = why.substr(why.find(": ") + 2); // the legend names no path
  const Raster r = draw_map(*img, valid ? &view : nullptr, why, win);
  std::string e;
  const std::vector<uint8_t> bytes = r.png(&e);
  if (bytes.empty()) throw Failure{a.png + ": " + e};
  OutFile f(io, a.png, a.replace, image_files(a.image));
  if (e = f.open(); !e.empty()) throw Failure{e};
  if (e = f.write(bytes.data(), bytes.size()); !e.empty()) throw Failure{e};
  if (e = f.commit(); !e.empty()) throw Failure{e};
  auto range = [](const Span& s) { return std::to_string(s.first) + "-" + std::to_string(s.last); };
  const std::string what = win.whole_of(g) ? std::to_string(g.cylinders) + " cylinders, " +
                                                 std::to_string(g.heads) + " heads"
                                           : "cylinders " + range(win.cyls) + ", heads " + range(win.heads);
  out << a.image + ": map of " + what + " to " + a.png + " (" + std::to_string(r.width()) + " x " +
             std::to_string(r.height()) + " pixels)\n";
}

} // namespace rz
