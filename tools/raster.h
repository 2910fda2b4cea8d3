// An RGB picture in memory, with the few drawing steps the map needs, and
// its PNG encoding (by libpng).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rz {

// One pixel's colour.
struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// A picture in memory, drawn in rectangles and text, written out as PNG.
class Raster {
 public:
  // width x height pixels, all of fill.
  Raster(int width, int height, Rgb fill);
  // In pixels.
  int width() const { return w_; }
  // In pixels.
  int height() const { return h_; }
  // The pixel at (x, y), inside the picture.
  Rgb at(int x, int y) const;
  // Everything drawn is clipped to the picture.
  void fill(int x, int y, int w, int h, Rgb c);
  // The border of the rectangle, thick pixels wide, inside it.
  void frame(int x, int y, int w, int h, int thick, Rgb c);
  // Text in the built-in font, its top left at (x, y), each font pixel
  // scale x scale.
  void text(int x, int y, std::string_view s, Rgb c, int scale = 1);
  // The picture as a PNG file's bytes (8-bit RGB); empty with *why set
  // when the encoder fails.
  std::vector<uint8_t> png(std::string* why) const;

 private:
  int w_, h_;
  std::vector<uint8_t> px_; // rows of r, g, b
};

} // namespace rz
