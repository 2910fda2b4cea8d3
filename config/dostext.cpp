#include "config/dostext.h"

namespace rz {

namespace {
constexpr int kNone = -2;
constexpr int kCtrlZ = 0x1A;
} // namespace

int DosText::peek() {
  if (ahead_ == kNone) ahead_ = get();
  return ahead_;
}

int DosText::get() {
  if (ahead_ != kNone) {
    const int c = ahead_;
    ahead_ = kNone;
    return c;
  }
  if (ended_) return kEnd;
  const int c = in_.get();
  if (c == std::char_traits<char>::eof() || c == kCtrlZ) {
    ended_ = true;
    return kEnd;
  }
  if (c == '\r' && in_.peek() == '\n') return in_.get();
  return c; // a CR alone is an ordinary character, as DOS reads it
}

bool DosText::next(char* buf, std::size_t n) {
  std::size_t len = 0;
  int c = get();
  if (c == kEnd) {
    buf[0] = '\0';
    return false;
  }
  while (c != kEnd && c != '\n') {
    buf[len++] = static_cast<char>(c);
    if (len == n - 1) {
      if (peek() == '\n') get();
      break;
    }
    c = get();
  }
  buf[len] = '\0';
  return true;
}

} // namespace rz
