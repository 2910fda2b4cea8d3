// Saving the AST: marking its sectors bad in their tracks first.
#pragma once

#include <cstdint>

#include "base/state.h"

namespace rz {

int astsave(State& st);
// 1 when a listed sector's ID reads without its bad-block flag, so that
// the table's tracks are due to be marked. A read of a flagged sector
// stops at the ID with "Bad block detect"; one that finds no ID tells
// nothing. Leaves the position registers at the last sector read.
int markdue(State& st);
int markbad(State& st);
int marktrk(State& st);
int16_t ilvmeas(State& st);
ilvent* ilvslot(State& st);

// The rule by which ilvmeas accepts a reading: the same value read three
// times in a row. Skipped pairs and failed readings are never offered.
struct ilvrun {
  int16_t last = -1, before = -1;
  // Takes an accepted reading; true when it completes a run of three.
  bool take(int16_t d) {
    if (d == last && d == before) return true;
    before = last;
    last = d;
    return false;
  }
};

} // namespace rz
