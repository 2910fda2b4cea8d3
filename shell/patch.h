// Writing the chosen parameters into the driver and power-down files.
#pragma once

#include <cstdint>

#include "commands/state.h"

namespace rz {

// Driver file parameter block, at file offset 10:
//
//   Offset Length Description
//   0      1      drives attached (maxunit + 1)
//   1      1      logical units of unit 0 (maxlun + 1)
//   2      1      logical units of unit 1, 0 with one drive
//   3      1      AST capacity: min(astmax, 115), what the record can hold
//   4      2      controller base address, little-endian
//   6      1      the driver's own byte: never written
constexpr uint32_t kDrvOffset = 10;
constexpr uint16_t kDrvBlockLen = 6; // bytes written: the driver's own byte stays

// Power-down program parameter block, at file offset 3:
//
//   Offset Length Description
//   0      1      drives attached
//   1      2      controller base address, little-endian
constexpr uint32_t kPdOffset = 3;
constexpr uint16_t kPdBlockLen = 3; // the whole block

// The driver file's block (kDrvBlockLen bytes) for the drives chosen.
void drvblock(const State& st, uint8_t* out);
// The power-down program's block (kPdBlockLen bytes).
void pdblock(const State& st, uint8_t* out);

// Offers both updates; failures are reported and never end the program.
void upddrv(State& st);
// Asks for a file name and writes the block at the offset into that
// existing file; 1 when all of it was written, else 0 (reported).
int patchfile(State& st, const char* question, const char* dflt, uint32_t offset,
              const uint8_t* block, uint16_t len);

} // namespace rz
