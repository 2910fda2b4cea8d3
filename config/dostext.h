// MS-DOS text read from a byte stream, one line piece at a time: CR LF
// reads as a line end, a Ctrl-Z ends the text, and a line longer than the
// buffer is read in pieces that each count as a line.
#pragma once

#include <cstddef>
#include <istream>

namespace rz {

// Reads the configuration file as MS-DOS's text mode reads it.
class DosText {
 public:
  // Reads from in's current position; in stays the caller's.
  explicit DosText(std::istream& in) : in_(in) {}

  // Reads the next piece into buf as a NUL-terminated text of at most
  // n - 1 characters, without its line end. A line of exactly n - 1
  // characters is one piece: its line end goes with it. False at the end
  // of the text, when no character is left.
  bool next(char* buf, std::size_t n);

 private:
  static constexpr int kEnd = -1;
  int get();  // next character with CR LF made a line end, or kEnd
  int peek();

  std::istream& in_;
  bool ended_ = false; // Ctrl-Z seen or the stream ran out
  int ahead_ = -2;     // a character read ahead, or none (-2)
};

} // namespace rz
