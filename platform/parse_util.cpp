#include "platform/parse_util.h"

#include <charconv>
#include <system_error>

namespace rz {

bool split_images(const std::string& list, std::vector<std::string>* out, std::string* why) {
  std::vector<std::string> names;
  size_t start = 0;
  for (;;) {
    size_t comma = list.find(',', start);
    std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (name.empty()) {
      *why = "empty image name in \"" + list + "\"";
      return false;
    }
    names.push_back(name);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  *out = std::move(names);
  return true;
}

bool parse_base(const std::string& text, uint16_t* base) {
  const char* p = text.data();
  const char* end = p + text.size();
  if (text.size() > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
  // Any number of digits, leading zeros too; a value past 16 bits is out of range.
  uint16_t v = 0;
  auto [stop, ec] = std::from_chars(p, end, v, 16);
  if (p == end || ec != std::errc{} || stop != end || v % 0x10 != 0) return false;
  *base = v;
  return true;
}

} // namespace rz
