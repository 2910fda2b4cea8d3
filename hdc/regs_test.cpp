// The program's register map and the emulated chip's are the two sides of
// one bus: every offset, command byte and bit must agree.
#include "hdc/regs.h"

#include <gtest/gtest.h>

#include "emu/controller.h"

namespace rz {
namespace {

TEST(Regs, TheProgramAndTheChipAgreeOnEveryRegister) {
  using C = Controller;
  const struct {
    const char* name;
    unsigned program, chip;
  } pairs[] = {
      {"busy", kStBusy, C::kStBusy},          {"ready", kStReady, C::kStReady},
      {"write fault", kStWf, C::kStWf},      {"seek complete", kStSc, C::kStSc},
      {"data request", kStDrq, C::kStDrq},   {"corrected", kStCorr, C::kStCorr},
      {"error", kStErr, C::kStErr},          {"bad block", kErBadBlock, C::kErBadBlock},
      {"uncorrectable", kErUncorr, C::kErUncorr}, {"ID CRC", kErIdCrc, C::kErIdCrc},
      {"ID not found", kErIdNf, C::kErIdNf}, {"aborted", kErAbort, C::kErAbort},
      {"track 0", kErTrack0, C::kErTrack0},     {"no data mark", kErDamNf, C::kErDamNf},
      {"restore", kCmdRestore, C::kCmdRestore}, {"read", kCmdRead, C::kCmdRead},
      {"write", kCmdWrite, C::kCmdWrite},    {"scan ID", kCmdScanId, C::kCmdScanId},
      {"format", kCmdFormat, C::kCmdFormat}, {"seek", kCmdSeek, C::kCmdSeek},
      {"no command", kCmdNone, C::kCmdNone},
  };
  for (const auto& p : pairs) EXPECT_EQ(p.program, p.chip) << p.name;
  EXPECT_EQ(kIdBadBlock, kIdBad) << "the bad-block flag of a sector ID";
}

} // namespace
} // namespace rz
