// The alternate sector table and its record in block 0.
#pragma once

#include <cstdint>

#include "ast/state.h"

namespace rz {

// Entries the one-sector record can hold: (512 - 52) / 4.
constexpr uint16_t kAstRecMax = kAstRecMaxEntries;

// L: the unit's alternate sectors, blocks 1 to L of the alternate area.
uint32_t altlim(AstState& st);
// A = min(L, 115), also never beyond the room in astab: the most entries
// the current unit's table may hold.
uint16_t astlim(AstState& st);
// The entries in use, never more than astab has room for.
uint16_t astn(const AstState& st);

// 1 when sector at is listed in the table.
int astfind(AstState& st, chs at);
// The index of the first entry of sector at in the table, or -1.
int astindex(const AstState& st, chs at);
// 1 when sector at lies past the alternate area (a sector the table may
// list), 0 for a system sector.
int astsys(AstState& st, chs at);
// Lists sector at in the table, saying so or why it cannot; silent for
// a sector already listed. The index of its entry then, or -1.
int astadd(AstState& st, chs at);
// astadd for a sector that the table is known not to hold: astfind has
// just said so.
int astappend(AstState& st, chs at);
// Sorts the table, each entry with its data's block; a sector listed
// twice stays once.
void astsort(AstState& st);
// The order of the table: cylinder, head, sector; only the sign counts.
int16_t astcmp(const astent& a, const astent& b);
// Drops the entries of the track at cyl, head, which a format has given
// fresh IDs.
void astdeltrk(AstState& st, int16_t cyl, uint8_t head);
// Reads block 0 of the current unit into buf after its restore; 1, or 0
// with the failure's code in *hderrno.
int rdsec0(AstState& st, uint8_t* buf, uint16_t* hderrno = nullptr);
// Takes the table from the record in block 0, after putting back what an
// interrupted change kept; 1 when the table is valid.
int astread(AstState& st);
// Writes the record of the table in block 0; 1, or 0 (reported).
int astwrite(AstState& st);
// Writes buf to sector at where the driver reads it: a listed sector's
// alternate, and the sector itself. The error code, reported. buf is given
// back as it was even when the write publishes the table.
uint16_t wrsec(AstState& st, chs at, uint8_t* buf);

} // namespace rz
