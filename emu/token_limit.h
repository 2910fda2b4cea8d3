// A stream buffer that passes JSON text through from another, and ends it
// (as end of input) before the first token longer than a limit: a string
// with its quotes, or a run of number or literal characters. A JSON lexer
// holds a whole token in memory, so behind this it holds no more than the
// limit, whatever the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <streambuf>

namespace rz {

// The stream buffer of the header comment.
class TokenLimitBuf final : public std::streambuf {
 public:
  // Passes `from` through; ends before a token longer than `longest` bytes.
  TokenLimitBuf(std::streambuf& from, size_t longest) : from_(from), longest_(longest) {}

  // The offset of the first byte of the token that was too long, once the
  // reader has come to it (asked for a byte of it), else -1.
  int64_t too_long_at() const { return reached_ ? too_long_at_ : -1; }
  // Back to the start of the text, as new; false when `from` cannot seek.
  bool rewind();

 protected:
  int_type underflow() override;

 private:
  // Follows one byte; false when it makes its token too long.
  bool follow(char c);

  std::streambuf& from_;
  const size_t longest_;
  int64_t offset_ = 0; // of the next byte to follow
  bool in_string_ = false, escaped_ = false;
  size_t run_ = 0;     // bytes of the token so far, 0 between tokens
  int64_t start_ = 0;  // of the token
  int64_t too_long_at_ = -1;
  bool reached_ = false;
  char buf_[1 << 16];
};

} // namespace rz
