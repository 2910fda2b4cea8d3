// A console with no one at it: no input, output kept, so that a part of
// the dialogue can run where only its verdict is wanted.
#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"

namespace rz {

// Every read at the end of input; output kept for said().
class SinkConsole : public Console {
 public:
  int getc() override { return kEof; }
  void out(std::string_view text) override { out_ += text; }
  void err(std::string_view text) override { err_ += text; }
  void flush() override {}
  bool is_tty() const override { return false; }

  // What was said on standard error, as one line: its lines without the
  // bell, joined by colons.
  std::string said() const {
    std::string line, part;
    for (char c : err_ + "\n") {
      if (c == '\a') continue;
      if (c != '\n') {
        part += c;
        continue;
      }
      if (!part.empty()) line += (line.empty() ? "" : ": ") + part;
      part.clear();
    }
    return line;
  }

 private:
  std::string out_, err_;
};

} // namespace rz
