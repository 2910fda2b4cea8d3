// A tiny bitmap font for the text of the map picture: capitals, digits
// and a little punctuation, 5 x 7 pixels in a 6 x 8 cell. Lower case is
// drawn as capitals, '*' as a product sign; a character without a glyph as a hollow box.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace rz {

constexpr int kGlyphW = 5, kGlyphH = 7; // a glyph's pixels
constexpr int kCharW = kGlyphW + 1, kCharH = kGlyphH + 1; // with the spacing

// Row r (0 at the top) of character c: bit 4 is the leftmost pixel.
uint8_t glyph_row(char c, int r);

// The pixels s takes across at scale, its last character's spacing with it.
inline int text_width(std::string_view s, int scale = 1) { return int(s.size()) * kCharW * scale; }

} // namespace rz
