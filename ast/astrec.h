// The program's AST record in block 0 (its layout: formats/ast_record.h).
// Only the magic number, the count and the entries are read back; the
// rest describes the unit to other readers of the disk.
#pragma once

#include <cstdint>

#include "ast/state.h"
#include "formats/ast_record.h"

namespace rz {

// Builds the record of the current unit and its table in rec (secsize
// bytes).
void astbuild(AstState& st, uint8_t* rec);
// Takes the table from a record read from block 0: 1 and the table valid,
// or 0 and the table empty and not valid.
int astparse(AstState& st, const uint8_t* rec);

} // namespace rz
