// What an interrupted change of a disk must put back, kept beside the disk
// (st.keep) before the change begins, and putting it back when the unit
// next becomes current. A disk has at most one thing kept at a time.
// The record kept is laid out in formats/keep_record.h.
#pragma once

#include <cstdint>
#include <vector>

#include "ast/state.h"
#include "platform/keep_store.h"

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
// keepsync for the tracks a change wrote (and the keeping's own files)
// alone: what the change wrote lasts, while the rest of the disk may wait
// for the host's writeback. 1, or 0 with a message.
int keepsynctrks(AstState& st, const std::vector<KeepStore::Track>& tracks);
// The change is complete: forgets what was kept.
void keepdrop(AstState& st);
// The same right after keepsynctrks has made the change last. With flush
// false (another change follows at once) the forgetting reaches stable
// storage with the next change's keep, or with a keepsynctrks that must
// come before anything else is written.
void keepdone(AstState& st, bool flush);
// Puts back what an interrupted change of the current unit's disk kept,
// with a line on the error stream saying what. 1 when nothing is kept any
// longer; when something still is (the failure has been reported), 0 for
// a track, whose table in block 0 still holds, and -1 for alternates, which
// the table in block 0 cannot be trusted without.
int keepback(AstState& st);

} // namespace rz
