// The break seam with a note of every break the program took, so that a
// command cut short by Ctrl-C is not taken for one that finished.
#pragma once

#include "platform/brk.h"

namespace rz {

class NotedBreak : public BreakCtl {
 public:
  explicit NotedBreak(BreakCtl& inner) : inner_(inner) {}
  void arm() override { inner_.arm(); }
  bool take() override {
    bool t = inner_.take();
    if (t) taken = true;
    return t;
  }
  uint8_t getstate() override { return inner_.getstate(); }
  void setstate(uint8_t s) override { inner_.setstate(s); }

  bool taken = false;

 private:
  BreakCtl& inner_;
};

} // namespace rz
