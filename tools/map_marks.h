// What each sector's cell of the map shows, the markers that keep the
// sectors of interest visible where cells are a pixel or two, and the
// list of those sectors for the legend.
//
// A sector is of interest when it has a media defect, is listed in block
// 0's record, has its ID flagged bad, or is an alternate in use. Its
// marker, where a cell is smaller than kRoomyW x kRoomyH pixels, is its
// cell drawn kMarkW x kMarkH round the cell's middle, framed in black and
// then white so that it stands out from any cells round it; a roomier
// cell keeps its place and gets a black edge.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "emu/disk_image.h"
#include "tools/driver_view.h"
#include "tools/map_window.h"
#include "tools/raster.h"

namespace rz {

constexpr int kRoomyW = 5, kRoomyH = 9; // a smaller cell's marker is grown to kMarkW x kMarkH
constexpr int kMarkW = 7, kMarkH = 12; // a marker's inside, in three bands of 4

// The colours of a cell: what the sector is, and its three thirds from
// the top (media defect, listed, ID flagged bad).
struct Cell {
  Rgb base, top, middle, bottom;
  bool marked = false; // a sector of interest
};

// The cell of sector c/h/s; view null: nothing is listed.
Cell cell_of(const DiskImage& img, const DriverView* view, int c, int h, int s);

// A cell's place in the picture.
struct CellBox {
  int x, y, w, h;
};

// The markers of the cells given: first every frame, then every inside,
// so that no frame covers a neighbour's colours.
void draw_markers(Raster& r, const std::vector<std::pair<CellBox, Cell>>& marks);

// A sector of interest for the legend, an alternate in use aside (its
// listed sector names it): where it is (sector kAllSectors for a whole
// track whose sectors all read the same) and what it is, as
// "12/3/7 NO-ID, LISTED (ALT 0/0/2), FLAGGED".
struct SectorNote {
  int cyl = 0, head = 0, sector = 0;
  Cell cell;
  std::string text;
};
// The first notes of a window and how many there are in all.
struct SectorNotes {
  std::vector<SectorNote> first; // in cylinder, head, sector order
  int64_t total = 0;             // all of them in the window
};
// The notes of the sectors of interest in the window, at most `most` of them listed.
SectorNotes sector_notes(DiskImage& img, const DriverView* view, const MapWindow& w, size_t most);

} // namespace rz
