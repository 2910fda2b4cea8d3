// Keeping the alternates' data with their entries. Entry i (from 1) of
// the sorted table has block i as its alternate, so when entries are
// inserted in front of others or removed, the data held in the alternates
// moves with the entries.
#pragma once

#include <cstdint>

#include "config/state.h"

namespace rz {

// The entry at position k (from 1) has just been inserted and the table
// now holds astcnt entries: blocks k .. astcnt - 1 move one block up, and
// the new entry's sector, when it still reads (a corrected read counts),
// gives its data to block k.
void altins(State& st, uint16_t k);
// n entries have just been removed from positions first .. first + n - 1
// (from 1) of a table of was entries: blocks first + n .. was move n
// blocks down.
void altdel(State& st, uint16_t first, uint16_t n, uint16_t was);

} // namespace rz
