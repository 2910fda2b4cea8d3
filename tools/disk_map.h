// rivuzaz-disk map IMAGE OUT.png: a picture of the whole surface, one
// cell per sector. Cylinders run left to right; each head is a band of
// 17 rows, sector 0 at its top, heads from the top down. A cell is split
// in three from the top: the media defect, the mark of a sector listed in
// block 0's record, the mark of an ID flagged bad; a part without either
// shows what the sector is (unformatted, formatted, in the alternate
// area, an alternate in use). A strip under each head ticks the
// boundaries of the alternate area and the logical units; the band under
// the map labels the interleave of each run of cylinders, and the legend
// beside it explains the rest.
#pragma once

#include <ostream>
#include <string>

#include "platform/disk_image.h"
#include "platform/file_io.h"
#include "tools/driver_view.h"
#include "tools/raster.h"

namespace rz {

// Where the cells lie in the picture of a disk of geometry g.
struct MapLayout {
  int cell_w = 1, third = 1; // a cell is cell_w x (3 x third) pixels
  int grid_x = 0, grid_y = 0;
  int head_h = 0;            // 17 rows of cells and the strip under them
  int strip_h = 0;
  int grid_w = 0, grid_h = 0;
  int cell_x(int cyl) const { return grid_x + cyl * cell_w; }
  int cell_y(int head, int sec) const { return grid_y + head * head_h + sec * 3 * third; }
  int strip_y(int head) const { return grid_y + head * head_h + 17 * 3 * third; }
};
MapLayout map_layout(const Geometry& g);

// The picture; view is block 0's record when it holds for the disk, else
// nullptr with why_none saying why (shown in the legend).
Raster draw_map(DiskImage& img, const DriverView* view, const std::string& why_none);

// The command: writes OUT (replacing a file there only with replace) and
// reports one line on out. Throws Failure.
void map_image(FileIo& io, const std::string& image, const std::string& png, bool replace, std::ostream& out);

} // namespace rz
