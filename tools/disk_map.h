// rivuzaz-disk map IMAGE OUT.png: a picture of the surface, one cell per
// sector, of the whole disk or of the cylinders and heads asked for.
// Cylinders run left to right; each head is a band of 17 rows, sector 0
// at its top, heads from the top down. A cell is split in three from the
// top: the media defect, the mark of a sector listed in block 0's record,
// the mark of an ID flagged bad; a part without either shows what the
// sector is (unformatted, formatted, in the alternate area, an alternate
// in use). Every sector of interest also gets a framed marker (see
// map_marks.h), so that it shows however small the cells. A strip under
// each head ticks the boundaries of the alternate area and the logical
// units; the band under the map labels the format of each run of
// cylinders, and the legend beside it explains the rest and lists the
// sectors of interest.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "emu/disk_image.h"
#include "platform/file_io.h"
#include "tools/driver_view.h"
#include "tools/map_window.h"
#include "tools/raster.h"

namespace rz {

// Where the cells of the window lie in its picture.
struct MapLayout {
  int cell_w = 1, third = 1; // a cell is cell_w x (3 x third) pixels
  int first_cyl = 0, first_head = 0;
  int grid_x = 0, grid_y = 0;
  int head_h = 0;            // 17 rows of cells and the strip under them
  int strip_h = 0;
  int grid_w = 0, grid_h = 0;
  // The left edge of a cylinder's cells.
  int cell_x(int cyl) const { return grid_x + (cyl - first_cyl) * cell_w; }
  // The top of a sector's cell in a head's rows.
  int cell_y(int head, int sec) const { return grid_y + (head - first_head) * head_h + sec * 3 * third; }
  // The top of the strip under a head's 17 rows.
  int strip_y(int head) const { return grid_y + (head - first_head) * head_h + 17 * 3 * third; }
};
// The layout of a window's picture, sized to its cylinders and heads.
MapLayout map_layout(const MapWindow& w);
// The layout of the whole disk.
inline MapLayout map_layout(const Geometry& g) { return map_layout(MapWindow::whole(g)); }

// The legend lists this many sectors of interest, then says how many more.
constexpr size_t kListedNotes = 20;

// The picture of the window; view is block 0's record when it holds for
// the disk, else nullptr with why_none saying why (shown in the legend).
Raster draw_map(DiskImage& img, const DriverView* view, const std::string& why_none, const MapWindow& w);

// What map is asked: the image, the PNG to write and the part of the disk.
struct MapArgs {
  std::string image, png;
  std::optional<std::string> cylinders, heads; // "A-B", or none for all of them
  bool replace = false;         // a file at png may be replaced
};

// The command: writes the PNG and reports one line on out. Throws Failure
// (or Usage for a range that is none or leaves the disk).
void map_image(FileIo& io, const MapArgs& a, std::ostream& out);

} // namespace rz
