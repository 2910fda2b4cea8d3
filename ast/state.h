// The bad sector table's part of the program state: the table of the
// current unit with where each entry's data lives, the record on disk it
// came from, and the track buffer with the images the marking keeps.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/ast_record.h"
#include "hdc/state.h"

namespace rz {

// The track buffer's size: a track image with room for one more sector after it.
constexpr uint16_t kSecbufSize = 9252;

// One entry of the alternate sector table; the same four bytes on disk.
struct astent {
  int16_t cyl = 0;
  uint8_t head = 0;
  uint8_t sec = 0;
};

// The entry of a record in block 0 that made the table not valid: DISPLAY
// says which.
struct astrefusal {
  uint8_t entry = 0;    // from 1; 0 when no entry was refused
  bool inalt = false;   // it lies in the alternate area, else off the drive
  astent at;
};

// A track whose bad-block marking failed after its data had been read:
// the data and the measured interleave, written back by the retry.
struct trkimg {
  int16_t cyl = 0;
  uint8_t head = 0;
  int16_t ilv = 0;
  std::vector<uint8_t> data; // (maxsec + 1) * secsize bytes
};

// The table's program-wide variables with their initial values.
struct AstVars {
  // The track buffer: kSecbufSize bytes once allocated.
  std::vector<uint8_t> secbuf;

  // Alternate sector table.
  std::vector<astent> astab; // capacity fixed at set-up
  uint16_t astmax = 0;
  uint8_t astcnt = 0;
  uint16_t astvalid = 0;
  uint16_t astdirty = 0;
  // Beside astab: the block that holds each entry's data now, or 0 while
  // it is still in the listed sector itself. The record on disk gives
  // entry i (from 1) block i; during a session the data stays where that
  // record has it, and only the save puts it in table order.
  uint16_t astalt[kAstRecMaxEntries] = {};
  uint8_t astdisk = 0; // entries of the record on disk: blocks 1 to astdisk are theirs
  astent astdsk[kAstRecMaxEntries] = {}; // those entries, in the record's order
  std::vector<trkimg> trkkeep; // tracks that the marking must not lose on a retry
  astrefusal astrefused;       // why the last record read was refused
};

// The program state up to the table: what ast/ works on.
struct AstState : HdcState, AstVars {
  // Back to the initial value of every variable of this part and those
  // below.
  void reset() {
    HdcState::reset();
    static_cast<AstVars&>(*this) = AstVars{};
  }
};

} // namespace rz
