// The break seam with a note of every break the program took, so that a
// command cut short by Ctrl-C is not taken for one that finished.
#pragma once

#include "platform/brk.h"

namespace rz {

// Passes every call to the inner seam; taken records that a break was taken.
class NotedBreak : public BreakCtl {
 public:
  // inner stays the caller's and must outlive this one.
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
