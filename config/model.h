// Geometry arithmetic over the drive and logical-unit model.
#pragma once

#include <cstdint>

#include "config/state.h"

namespace rz {

// The tracks a walk over a unit covers, from the first to the last, both
// included.
struct trkrange {
  uint16_t firstcyl = 0, firsthead = 0, lastcyl = 0, lasthead = 0;
};

// The record of logical unit lun of drive d; a number past maxlun ends
// the program ("gldp botch").
ludef* gldp(ModelState& st, drvdef* d, int16_t lun);
// The tracks of logical unit lun of the current drive; -1: the alternate
// area.
trkrange gldlims(ModelState& st, int16_t lun);
// Steps at to the next sector: sector, then head, then cylinder.
void nextsec(ModelState& st, chs& at);
// The block number of cylinder, head and sector on the current drive.
uint32_t chs2blk(ModelState& st, uint16_t cyl, uint16_t head, uint16_t sec);
// The place of block blk on the current drive, in three results.
void blk2chs(ModelState& st, uint32_t blk, int16_t* cyl, uint8_t* head, uint8_t* sec);
// The place of block blk on the current drive.
chs blk2chs(ModelState& st, uint32_t blk);
// The set of logical units the command's words name (bit n: unit n), ALL
// for every unit; 0 after an error message. A drive of one unit needs none.
uint8_t lunits(ModelState& st, int16_t count, char** words);

// Building the model, for the configuration reader and every fixture: a
// new drive type in st's pools with no unit yet, and a new logical unit
// of ntrks tracks placed right after d's last one (the first right after
// the alternate area); its block count follows, the rest of its MS-DOS
// geometry is the caller's. The unit list keeps the newest first; maxlun
// counts the units. Memory exhaustion ends the program ("nomem").
drvdef* mkdrive(ModelState& st);
// The new unit of ntrks tracks after d's last one, as above.
ludef* mkunit(ModelState& st, drvdef* d, uint16_t ntrks);
// The track where d's next unit would begin.
int32_t nexttrack(const drvdef& d);
// How many units the set of lunits() names.
int lucount(uint8_t set);

} // namespace rz
