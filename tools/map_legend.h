// The legend of the map picture: lines of text, each with an optional
// swatch drawn as a small sector cell, measured before they are drawn.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/raster.h"

namespace rz {

struct LegendLine {
  std::string text;
  // A cell: its base colour and, when set, the colours of its three
  // thirds from the top.
  std::optional<Rgb> base;
  std::optional<Rgb> top, middle, bottom;
  bool heading = false; // space above it
};

struct LegendSize {
  int w = 0, h = 0;
};

LegendSize legend_size(const std::vector<LegendLine>& lines);
void draw_legend(Raster& r, int x, int y, const std::vector<LegendLine>& lines);

// Breaks text into lines of at most width characters at blanks.
std::vector<std::string> wrap(const std::string& text, size_t width);

} // namespace rz
