// Keeps what a side errand on the disk changes and its caller goes on
// with: the position registers, curbuf and hderrno, given back when the
// keeper goes.
#pragma once

#include <cstdint>

#include "base/state.h"

namespace rz {

class PosRegs {
 public:
  explicit PosRegs(State& st)
      : st_(st), cyl_(st.curcyl), head_(st.curhead), sec_(st.cursec), buf_(st.curbuf), err_(st.hderrno) {}
  ~PosRegs() {
    st_.curcyl = cyl_;
    st_.curhead = head_;
    st_.cursec = sec_;
    st_.curbuf = buf_;
    st_.hderrno = err_;
  }
  PosRegs(const PosRegs&) = delete;
  PosRegs& operator=(const PosRegs&) = delete;

 private:
  State& st_;
  int16_t cyl_;
  uint8_t head_, sec_;
  uint8_t* buf_;
  uint16_t err_;
};

} // namespace rz
