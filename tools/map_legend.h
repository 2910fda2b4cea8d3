// The legend of the map picture: lines of text, each with an optional
// swatch drawn as a small sector cell, measured before they are drawn.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/raster.h"

namespace rz {

// One line of the map's legend, with a cell's swatch before it when base is set.
struct LegendLine {
  std::string text;
  // A cell: its base colour and, when set, the colours of its three
  // thirds from the top.
  std::optional<Rgb> base;
  std::optional<Rgb> top, middle, bottom;
  bool heading = false; // space above it
};

// The pixels a legend takes.
struct LegendSize {
  int w = 0, h = 0;
};

// The size draw_legend draws the lines in.
LegendSize legend_size(const std::vector<LegendLine>& lines);
// Draws the lines, their top left at (x, y).
void draw_legend(Raster& r, int x, int y, const std::vector<LegendLine>& lines);

// Breaks text into lines of at most width characters at blanks.
std::vector<std::string> wrap(const std::string& text, size_t width);

} // namespace rz
