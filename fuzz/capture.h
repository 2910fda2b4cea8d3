// What the fuzz targets share besides the in-memory file system: a
// console with no input that keeps what the program says, and the stop
// at a broken invariant, which libFuzzer reports with the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace rz::fuzz {

class Capture : public Console {
 public:
  int getc() override { return kEof; }
  void out(std::string_view t) override { out_ += t; }
  void err(std::string_view t) override { err_ += t; }
  void flush() override {}
  bool is_tty() const override { return false; }
  std::string out_, err_;
};

[[noreturn]] inline void broken(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "invariant broken: %s %s\n", what, detail.c_str());
  std::abort();
}

} // namespace rz::fuzz
