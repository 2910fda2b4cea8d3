#include "tests/support/fakes.h"

namespace rz::test {

int ScriptConsole::getc() {
  for (auto it = breaks_.begin(); it != breaks_.end(); ++it) {
    if (it->offset == pos_) {
      ++it->brk->pending;
      breaks_.erase(it);
      return kIntr;
    }
  }
  if (pos_ >= input_.size()) return kEof;
  return static_cast<unsigned char>(input_[pos_++]);
}

} // namespace rz::test
