// Small parsers shared by the program's and the image tool's command lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rz {

// "A.img,-,B.img" into its names; false with *why for an empty name.
bool split_images(const std::string& list, std::vector<std::string>* out, std::string* why);
// Hexadecimal digits with an optional 0x, a multiple of 0x10 from 0 to 0xFFF0.
bool parse_base(const std::string& text, uint16_t* base);

} // namespace rz
