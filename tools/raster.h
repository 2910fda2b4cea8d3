// An RGB picture in memory, with the few drawing steps the map needs, and
// its PNG encoding (by libpng).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rz {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

class Raster {
 public:
  Raster(int width, int height, Rgb fill);
  int width() const { return w_; }
  int height() const { return h_; }
  Rgb at(int x, int y) const;
  // Everything drawn is clipped to the picture.
  void fill(int x, int y, int w, int h, Rgb c);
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
