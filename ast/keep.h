// What an interrupted change of a disk must put back, kept beside the disk
// (st.keep) before the change begins, and putting it back when the unit
// next becomes current. A disk has at most one thing kept at a time.
//
//   Offset Length Description
//   0      4      "RZKP"
//   4      1      what: 1 alternates being reordered, 2 a track being marked
//   5      1      version, 1
//   6      2      n: blocks kept (1), sectors of the track (2)
//   8      4      CRC-32 of everything from offset 12 to the end
//   12     ...    1: the record in block 0 before the change (512), the
//                    record being written (512), then n times a block
//                    number (4) and the block's bytes before the change (512)
//                 2: cylinder (2), head (1), zero (1), the record in block 0
//                    the copy belongs to (512), the interleave table of the
//                    new format (n entries: flag, sector), then the track's
//                    n sectors in sector order (512 each)
#pragma once

#include <cstdint>
#include <vector>

#include "ast/state.h"

namespace rz {

// Blocks of the alternate area and what they held before a change.
struct keptblks {
  std::vector<uint16_t> blk;
  std::vector<uint8_t> data; // secsize bytes a block, in blk's order
};

// Keeps the alternates that the save is about to overwrite, with the
// record now in block 0 and the one that will replace it. 1, or 0 with a
// message (nothing may then be overwritten).
int keepalts(AstState& st, const uint8_t* before, const uint8_t* after, const keptblks& k);
// Keeps the track at cyl, head (its image in secbuf) with the interleave
// table tab it is about to be formatted with. 1, or 0 with a message.
int keeptrk(AstState& st, int16_t cyl, uint8_t head, const ilvent* tab);
// Puts the disk's writes so far on stable storage, so that a later write
// cannot reach it before them; 1, or 0 with a message.
int keepsync(AstState& st);
// The change is complete: forgets what was kept.
void keepdrop(AstState& st);
// Puts back what an interrupted change of the current unit's disk kept,
// with a line on the error stream saying what. 1 when nothing is kept any
// longer; when something still is (the failure has been reported), 0 for
// a track, whose table in block 0 still holds, and -1 for alternates, which
// the table in block 0 cannot be trusted without.
int keepback(AstState& st);

} // namespace rz
