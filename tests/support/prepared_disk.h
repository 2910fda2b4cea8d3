// A small disk taken through the whole preparation by the program, for
// tests of what reads prepared disks: drive type "TWO UNIT 40x4" of
// commands/testdata/cmd_disks.cnf (40 cylinders, 4 heads, one alternate
// track; unit 0 from cylinder 0 head 1, 60 tracks; unit 1 from cylinder 15
// head 1, 99 tracks), CLEARAST, FORMAT ALL with interleave 7, the listed
// sectors added with BADSECTOR, INIT ALL with the labels DATA and SECOND,
// and EXIT, which saves the table and flags the sectors in their tracks.
//
//   std::string img = prepared_disk(dir / "d.img", {{0, 1, 1}});  // unit 0's FAT
#pragma once

#include <string>
#include <vector>

#include "commands/state.h"

namespace rz::test {

constexpr int kPreparedCyls = 40, kPreparedHeads = 4;
// The two units' first blocks and sizes.
constexpr int64_t kUnit0First = 17, kUnit0Blocks = 1020;
constexpr int64_t kUnit1First = 61 * 17, kUnit1Blocks = 1683;

// Makes the image at path and prepares it; gives path. Throws
// std::runtime_error when the program does not end with status 0.
std::string prepared_disk(const std::string& path, const std::vector<astent>& listed = {});

} // namespace rz::test
