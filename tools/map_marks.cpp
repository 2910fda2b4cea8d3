/*
 * Turns the state of each sector into a coloured cell and into words for the legend. Both cell_of
 * and what read the same three sources: the image's defects, the driver view's list and the flags
 * of the track's IDs, so a condition changed in one has to change in the other. sector_notes walks
 * a window and joins the two into notes, while draw_markers only paints cells it is handed.
 * Nothing is kept between calls.
 */
#include "tools/map_marks.h"

#include <algorithm>

#include "tools/map_palette.h"

namespace rz {
namespace {

using namespace palette;

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Splits a linear block number into C/H/S. With 4 heads and 17 sectors a track, block 100 is on
// track 5, which gives 1/1/15.
std::string chs(int64_t block, int heads) {
  const int64_t t = block / kSectorsPerTrack;
  return std::to_string(t / heads) + "/" + std::to_string(t % heads) + "/" + std::to_string(block % kSectorsPerTrack);
}

// What the legend says of a sector; empty when there is nothing to say.
std::string what(DiskImage& img, const DriverView* view, int c, int h, int s) {
  const int heads = img.geometry().heads;
  const int64_t b = (int64_t(c) * heads + h) * kSectorsPerTrack + s;
  std::string t;
  auto add = [&](const std::string& part) { t += (t.empty() ? "" : ", ") + part; };
  const DefectKind k = img.defect(c, h, s);
  if (k != DefectKind::none) {
    const DefectMap::Extra* x = img.defect_extra(c, h, s); // the P of intermittent:P, the K of partial:K
    add(upper(defect_name(k, x ? x->param : 0)));
  }
  if (view && view->listed(b)) add("LISTED (ALT " + chs(view->source(b), heads) + ")");
  const TrackFormat& tf = img.track(c, h);
  if (tf.formatted) {
    // slot_of can give a negative slot, which must be ruled out before it indexes the IDs.
    const int slot = tf.slot_of(s);
    if (slot >= 0 && (tf.ids[size_t(slot)].flag & kIdBad)) add("FLAGGED");
  }
  return t;
}

} // namespace

Cell cell_of(const DiskImage& img, const DriverView* view, int c, int h, int s) {
  const TrackFormat& t = img.track(c, h);
  const int64_t b = (int64_t(c) * img.geometry().heads + h) * kSectorsPerTrack + s;
  Rgb base = kUnformatted;
  bool used = false;
  if (t.formatted) {
    base = kFormatted;
    // The area runs from block 0 to alternates() inclusive, and its first entries.size() blocks
    // after block 0 are in use: with 3 entries, blocks 1 to 3 are kAlternateUsed and block 0 stays
    // kAlternate.
    if (view && b <= view->alternates()) {
      used = b >= 1 && b <= int64_t(view->record().entries.size());
      base = used ? kAlternateUsed : kAlternate;
    }
  }
  // All three thirds start as the base colour and are overridden one by one below. An alternate in
  // use counts as marked even if none of them is.
  Cell cell{base, base, base, base, used};
  if (DefectKind k = img.defect(c, h, s); k != DefectKind::none) cell.top = defect_colour(k), cell.marked = true;
  if (view && view->listed(b)) cell.middle = kMark, cell.marked = true;
  if (t.formatted) {
    const int slot = t.slot_of(s);
    if (slot >= 0 && (t.ids[size_t(slot)].flag & kIdBad)) cell.bottom = kMark, cell.marked = true;
  }
  return cell;
}

void draw_markers(Raster& r, const std::vector<std::pair<CellBox, Cell>>& marks) {
  // The inside of each marker: the cell, or the cell grown round its middle.
  auto grown = [](const CellBox& b) { return b.w < kRoomyW || b.h < kRoomyH; };
  auto inside = [&](const CellBox& b) {
    if (!grown(b)) return b;
    // A side already larger than the marker keeps its size. A 1 x 1 cell at x 10 becomes 7 wide
    // from x 7 to 13, with the cell in the middle.
    const int w = std::max(b.w, kMarkW), h = std::max(b.h, kMarkH);
    return CellBox{b.x + (b.w - w) / 2, b.y + (b.h - h) / 2, w, h};
  };
  // All white rings go down before the first black one, so a neighbour's white cannot cover a
  // black ring. White reaches 2 pixels out and black 1, which leaves one pixel of each showing.
  for (const Rgb ring : {kWhite, kBlack})
    for (const auto& [box, cell] : marks) {
      if (!grown(box)) continue;
      const CellBox i = inside(box);
      const int out = ring == kWhite ? 2 : 1;
      r.fill(i.x - out, i.y - out, i.w + 2 * out, i.h + 2 * out, ring);
    }
  for (const auto& [box, cell] : marks) {
    const CellBox i = inside(box);
    const int band = i.h / 3;
    r.fill(i.x, i.y, i.w, band, cell.top);
    r.fill(i.x, i.y + band, i.w, band, cell.middle);
    // The last band takes what the division leaves over: a height of 13 gives bands of 4, 4 and 5.
    r.fill(i.x, i.y + 2 * band, i.w, i.h - 2 * band, cell.bottom);
    if (!grown(box)) r.frame(i.x, i.y, i.w, i.h, 1, kBlack); // a large cell's edge, inside it
  }
}

SectorNotes sector_notes(DiskImage& img, const DriverView* view, const MapWindow& w, size_t most) {
  SectorNotes n;
  auto note = [&](SectorNote e) {
    // Only the first `most` notes are stored, but the total goes on counting.
    if (n.first.size() < most) n.first.push_back(std::move(e));
    ++n.total;
  };
  for (int c = w.cyls.first; c <= w.cyls.last; ++c)
    for (int h = w.heads.first; h <= w.heads.last; ++h) {
      std::string texts[kSectorsPerTrack];
      bool same = true;
      for (int s = 0; s < kSectorsPerTrack; ++s) {
        texts[s] = what(img, view, c, h, s);
        same = same && texts[s] == texts[0];
      }
      const std::string at = std::to_string(c) + "/" + std::to_string(h) + "/";
      // One note stands for the whole track, with sector 0's cell as its swatch. The texts include
      // the alternate's place, so listed sectors with different alternates stay separate. A track
      // with nothing to say also has equal texts, hence the second test.
      if (same && !texts[0].empty()) {
        note({c, h, kAllSectors, cell_of(img, view, c, h, 0), at + "ALL " + texts[0]});
        continue;
      }
      for (int s = 0; s < kSectorsPerTrack; ++s)
        if (!texts[s].empty()) note({c, h, s, cell_of(img, view, c, h, s), at + std::to_string(s) + " " + texts[s]});
    }
  return n;
}

} // namespace rz
