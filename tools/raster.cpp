#include "tools/raster.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>

#include "tools/bitmap_font.h"

namespace rz {

Raster::Raster(int width, int height, Rgb c) : w_(width), h_(height), px_(size_t(width) * size_t(height) * 3) {
  fill(0, 0, width, height, c);
}

Rgb Raster::at(int x, int y) const {
  const uint8_t* p = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 3];
  return {p[0], p[1], p[2]};
}

void Raster::fill(int x, int y, int w, int h, Rgb c) {
  const int x0 = std::max(x, 0), x1 = std::min(x + w, w_);
  const int y0 = std::max(y, 0), y1 = std::min(y + h, h_);
  for (int j = y0; j < y1; ++j)
    for (int i = x0; i < x1; ++i) {
      uint8_t* p = &px_[(size_t(j) * size_t(w_) + size_t(i)) * 3];
      p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
}

void Raster::frame(int x, int y, int w, int h, int t, Rgb c) {
  fill(x, y, w, t, c);
  fill(x, y + h - t, w, t, c);
  fill(x, y, t, h, c);
  fill(x + w - t, y, t, h, c);
}

void Raster::text(int x, int y, std::string_view s, Rgb c, int scale) {
  for (size_t k = 0; k < s.size(); ++k)
    for (int r = 0; r < kGlyphH; ++r) {
      const uint8_t bits = glyph_row(s[k], r);
      for (int i = 0; i < kGlyphW; ++i)
        if (bits & (0x10 >> i)) fill(x + (int(k) * kCharW + i) * scale, y + r * scale, scale, scale, c);
    }
}

namespace {

void append(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

void no_flush(png_structp) {}

// libpng reports an error by a long jump back here; nothing on this
// function's frame needs a destructor between setjmp and the jump.
bool encode(const std::vector<uint8_t>& px, int w, int h, std::vector<uint8_t>* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, append, no_flush);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, &px[size_t(y) * size_t(w) * 3]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

} // namespace

std::vector<uint8_t> Raster::png(std::string* why) const {
  std::vector<uint8_t> out;
  if (!encode(px_, w_, h_, &out)) {
    *why = "the PNG encoder failed";
    out.clear();
  }
  return out;
}

} // namespace rz
