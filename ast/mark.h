// Saving the AST: marking its sectors bad in their tracks first.
#pragma once

#include <cstdint>

#include "ast/state.h"

namespace rz {

// The save: the record first (asking whether to try again while it
// fails), then the marking of the table's tracks when it is due. 1 when
// the record is written.
int astsave(AstState& st);
// 1 when a listed sector's ID reads without its bad-block flag, so that
// the table's tracks are due to be marked. A read of a flagged sector
// stops at the ID with "Bad block detect"; one that finds no ID tells
// nothing.
int markdue(AstState& st);
// Formats every track holding listed sectors again with them flagged,
// keeping its data and its interleave; 1, or 0 at a failure (reported).
int markbad(AstState& st);
// Flags the listed sectors of the track at cyl, head in ilvtab, formats
// the track with it and writes its data back; 1, or 0 (reported).
int marktrk(AstState& st, int16_t cyl, uint8_t head);
// The interleave factor of the track of at, measured from the IDs passing
// the heads where they stand (the task file loaded with at); -1 when it
// cannot be told.
int16_t ilvmeas(AstState& st, chs at);
// The entry of ilvtab for sector sec, or null.
ilvent* ilvslot(AstState& st, uint8_t sec);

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
