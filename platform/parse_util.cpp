#include "platform/parse_util.h"

#include <cctype>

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
  size_t i = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') ? 2 : 0;
  if (i == text.size() || text.size() - i > 4) return false;
  unsigned v = 0;
  for (; i < text.size(); ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    v = v * 16 + unsigned(std::isdigit(static_cast<unsigned char>(text[i])) ? text[i] - '0'
                                                                            : std::tolower(text[i]) - 'a' + 10);
  }
  if (v % 0x10 != 0) return false;
  *base = uint16_t(v);
  return true;
}

} // namespace rz
