// Where each entry's data lives, and the save that puts it in table order.
//
// The record on disk gives entry i (from 1) of its table block i as its
// alternate. During a session an entry's data stays where that record has
// it (st.astalt): a newly listed sector takes a block that no entry of the
// record on disk uses. Only the save moves the data into the order of the
// sorted table, after keeping what it overwrites beside the disk, so that
// the record written last is the one write that publishes the new table.
#pragma once

#include <cstdint>

#include "ast/state.h"

namespace rz {

// A block of the alternate area that neither the record on disk nor
// another entry uses; 0 when there is none.
uint16_t altfree(AstState& st);
// Where the driver reads a sector under the record on disk: its block
// there, or 0 for the sector itself.
uint16_t altdisk(const AstState& st, int16_t cyl, uint8_t head, uint8_t sec);
// The block that a write through the table sends entry k's (from 0) data
// to: its current block, or a free one that then becomes it; 0 when none
// is free (the sector itself is written).
uint16_t altblk(AstState& st, uint16_t k);
// Called by a surface check right after it has listed and reported the
// sector at: when the sector still reads (a corrected read counts), its
// data goes to a free block, which becomes its alternate.
void altcopy(AstState& st, chs at);
// The same for the entry k (from 0) that the check has just listed, as
// astadd gave it (-1: none).
void altcopyent(AstState& st, int k);
// The save: puts every entry's data in its block of table order and writes
// the record. 1 when the record is written; 0 with the disk and the table
// as they were before (the failure has been reported); -1 when putting
// the disk back failed too: the table is then not valid, and empty, until
// altresume puts back the copy kept beside the disk.
int altpublish(AstState& st);
// After altpublish gave -1: puts back what was kept and tries the save
// again with the table of cnt entries, as altpublish; -1 while the copy
// still cannot be put back.
int altresume(AstState& st, uint8_t cnt);
// Says that the table stays not valid until the next start puts back the
// alternates kept beside the disk.
void altlost(AstState& st);

} // namespace rz
