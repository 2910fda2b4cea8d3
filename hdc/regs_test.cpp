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
      {"busy", kStBusy, C::ST_BSY},          {"ready", kStReady, C::ST_RDY},
      {"write fault", kStWf, C::ST_WF},      {"seek complete", kStSc, C::ST_SC},
      {"data request", kStDrq, C::ST_DRQ},   {"corrected", kStCorr, C::ST_CORR},
      {"error", kStErr, C::ST_ERR},          {"bad block", kErBadBlock, C::ER_BBK},
      {"uncorrectable", kErUncorr, C::ER_UNC}, {"ID CRC", kErIdCrc, C::ER_CRC},
      {"ID not found", kErIdNf, C::ER_IDNF}, {"aborted", kErAbort, C::ER_ABRT},
      {"track 0", kErTrack0, C::ER_TK0},     {"no data mark", kErDamNf, C::ER_AMNF},
      {"restore", kCmdRestore, C::CMD_RESTORE}, {"read", kCmdRead, C::CMD_READ},
      {"write", kCmdWrite, C::CMD_WRITE},    {"scan ID", kCmdScanId, C::CMD_SCANID},
      {"format", kCmdFormat, C::CMD_FORMAT}, {"seek", kCmdSeek, C::CMD_SEEK},
      {"no command", kCmdNone, C::CMD_NOP},
  };
  for (const auto& p : pairs) EXPECT_EQ(p.program, p.chip) << p.name;
  EXPECT_EQ(kIdBadBlock, kIdBad) << "the bad-block flag of a sector ID";
}

} // namespace
} // namespace rz
