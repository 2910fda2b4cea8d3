// The console seam: lines in, text out to two streams.
#pragma once

#include <string_view>

namespace rz {

// The operator's terminal as the dialogue sees it: bytes in, text out.
class Console {
 public:
  static constexpr int kEof = -1;  // no more input will come
  static constexpr int kIntr = -2; // a read was interrupted by the break signal

  virtual ~Console() = default;
  // Next input byte (0..255), kEof or kIntr. Standard output is flushed
  // before the read.
  virtual int getc() = 0;
  // Standard output; an unended line may be held until a flush or a read.
  virtual void out(std::string_view text) = 0;
  // Standard error; standard output is flushed first so that a line begun
  // on one stream and ended on the other reads in order.
  virtual void err(std::string_view text) = 0;
  // Writes what standard output holds.
  virtual void flush() = 0;
  // Between hold() and its release() (they nest) the text of one report,
  // written in several pieces to both streams, may be kept and go out
  // together at the release, in as few writes as the streams allow; the
  // order on each stream stays. By default nothing is kept.
  virtual void hold() {}
  // Ends the innermost hold; the last one lets the kept text go.
  virtual void release() {}
  // Whether standard output is a terminal (the screen can be cleared).
  virtual bool is_tty() const = 0;
};

} // namespace rz
