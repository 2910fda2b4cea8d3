// The line format of DUMP.
#pragma once

#include <cstdint>

namespace rz {

// Characters of one dump line without its newline.
constexpr int kDumpLine = 72;

// Formats the 16 bytes at p, found at offset off of the sector, as one
// dump line: "%04x ", the bytes as "%c%02x" with '-' before the ninth and
// a blank before the others, " |", the bytes as characters ('_' for those
// below 0x20 or above 0x7E) and "|". Writes kDumpLine characters and a NUL.
void dumpline(char* out, const uint8_t* p, uint16_t off);

} // namespace rz
