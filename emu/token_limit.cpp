#include "emu/token_limit.h"

namespace rz {
namespace {

bool between_tokens(char c) {
  switch (c) {
    case ' ': case '\t': case '\n': case '\r':
    case '{': case '}': case '[': case ']': case ':': case ',':
      return true;
    default:
      return false;
  }
}

} // namespace

bool TokenLimitBuf::rewind() {
  if (from_.pubseekpos(0, std::ios_base::in) != std::streampos(0)) return false;
  offset_ = 0;
  in_string_ = escaped_ = false;
  run_ = 0;
  too_long_at_ = -1;
  reached_ = false;
  setg(buf_, buf_, buf_);
  return true;
}

bool TokenLimitBuf::follow(char c) {
  bool ends = false; // the byte is a string's closing quote
  if (in_string_) {
    // An escaped quote is part of the string.
    if (escaped_) escaped_ = false;
    else if (c == '\\') escaped_ = true;
    else if (c == '"') in_string_ = false, ends = true;
  } else if (between_tokens(c)) {
    run_ = 0;
    return true;
  } else if (c == '"') {
    in_string_ = true;
  }
  if (run_++ == 0) start_ = offset_;
  const bool fits = run_ <= longest_;
  if (ends) run_ = 0;
  return fits;
}

TokenLimitBuf::int_type TokenLimitBuf::underflow() {
  // Bytes are checked a buffer ahead of the reader, which may stop before
  // the cut for a reason of its own.
  if (too_long_at_ >= 0) {
    reached_ = true;
    return traits_type::eof();
  }
  const std::streamsize n = from_.sgetn(buf_, sizeof buf_);
  std::streamsize kept = 0;
  for (; kept < n; ++kept, ++offset_)
    if (!follow(buf_[kept])) {
      too_long_at_ = start_;
      break;
    }
  setg(buf_, buf_, buf_ + kept);
  if (kept > 0) return traits_type::to_int_type(buf_[0]);
  reached_ = too_long_at_ >= 0;
  return traits_type::eof();
}

} // namespace rz
