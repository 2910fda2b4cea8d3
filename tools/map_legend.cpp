#include "tools/map_legend.h"

#include <algorithm>

#include "tools/bitmap_font.h"
#include "tools/map_palette.h"

namespace rz {
namespace {

constexpr int kScale = 2;                 // legend text at twice the font's size
constexpr int kLine = kCharH * kScale + 4; // one line's height
constexpr int kSwatchW = 12, kSwatchH = 18, kSwatchGap = 8;
constexpr int kHeadingGap = 8;

} // namespace

LegendSize legend_size(const std::vector<LegendLine>& lines) {
  LegendSize s;
  for (const LegendLine& l : lines) {
    s.h += (l.heading ? kHeadingGap : 0) + std::max(kLine, l.base ? kSwatchH + 4 : 0);
    s.w = std::max(s.w, kSwatchW + kSwatchGap + text_width(l.text, kScale));
  }
  return s;
}

void draw_legend(Raster& r, int x, int y, const std::vector<LegendLine>& lines) {
  for (const LegendLine& l : lines) {
    if (l.heading) y += kHeadingGap;
    const int h = std::max(kLine, l.base ? kSwatchH + 4 : 0);
    if (l.base) {
      constexpr int third = kSwatchH / 3;
      r.fill(x, y, kSwatchW, kSwatchH, *l.base);
      if (l.top) r.fill(x, y, kSwatchW, third, *l.top);
      if (l.middle) r.fill(x, y + third, kSwatchW, third, *l.middle);
      if (l.bottom) r.fill(x, y + 2 * third, kSwatchW, third, *l.bottom);
      r.frame(x - 1, y - 1, kSwatchW + 2, kSwatchH + 2, 1, palette::kDarkGrey);
    }
    r.text(x + kSwatchW + kSwatchGap, y + (h - 4 - kGlyphH * kScale) / 2, l.text, palette::kInk, kScale);
    y += h;
  }
}

std::vector<std::string> wrap(const std::string& text, size_t width) {
  std::vector<std::string> out;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = end + 1;
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

} // namespace rz
