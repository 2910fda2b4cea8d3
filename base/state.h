// The program state: the drive and logical-unit records and every
// program-wide variable, kept in one struct so that a test can build a
// fresh one and run a whole session in-process; set-up starts from the
// same initial values with reset().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/ast_record.h"
#include "formats/interleave.h"

namespace rz {

class Console;
class Clock;
class PortBus;
class BreakCtl;
class KeepStore;

// One logical unit: one MS-DOS volume.
struct ludef {
  int16_t scyl = 0;      // cylinder of the unit's first track
  uint8_t shead = 0;     // head of the unit's first track
  uint16_t nblks = 0;    // blocks in the unit, at most 65535
  uint16_t ntrks = 0;    // size in tracks
  int16_t dirblks = 0;   // root directory blocks
  uint8_t mtype = 0;     // media type 0..3 (descriptor 0xF8 | mtype)
  int16_t clsize = 0;    // blocks per allocation unit
  int16_t fatblks = 0;   // blocks in one FAT copy
  ludef* next = nullptr; // the unit numbered one lower
};

// One drive type from the configuration file.
struct drvdef {
  char dname[16] = {};     // at most 15 characters and a NUL
  int16_t maxcyl = 0;      // highest cylinder number
  int16_t wpccyl = 0;      // write precompensation cylinder
  int16_t lzcyl = 0;       // landing zone cylinder
  int16_t maxhead = 0;     // highest head number, 1..15
  int16_t steprate = 0;    // step rate code, 0..15
  int16_t alttrks = 0;     // tracks of the alternate area
  int16_t maxlun = 0;      // highest logical unit number, 0..7
  ludef* lulist = nullptr; // unit maxlun; its next leads down to unit 0
  drvdef* next = nullptr;  // next definition in cnflist
};

// One entry of the alternate sector table; the same four bytes on disk.
struct astent {
  int16_t cyl = 0;
  uint8_t head = 0;
  uint8_t sec = 0;
};

// The entry of a record in block 0 that made the table not valid: DISPLAY
// says which.
struct astrefusal {
  uint8_t entry = 0;    // from 1; 0 when no entry was refused
  bool inalt = false;   // it lies in the alternate area, else off the drive
  astent at;
};

// A track whose bad-block marking failed after its data had been read:
// the data and the measured interleave, written back by the retry.
struct trkimg {
  int16_t cyl = 0;
  uint8_t head = 0;
  int16_t ilv = 0;
  std::vector<uint8_t> data; // (maxsec + 1) * secsize bytes
};

constexpr uint16_t kSecbufSize = 9252;
constexpr int kIlvMax = 32; // room for tracks longer than 17 sectors

// Every program-wide variable with its initial value: a fresh Progvars is
// the program's state at start, so set-up and every test begin alike.
struct Progvars {
  // Record storage; the chains below point into it.
  std::vector<std::unique_ptr<drvdef>> drvpool;
  std::vector<std::unique_ptr<ludef>> lupool;

  // Controller ports.
  uint16_t hpbase = 0x300;
  uint16_t hpdat = 0, hperr = 0, hpsc = 0, hpsec = 0;
  uint16_t hpcl = 0, hpch = 0, hpsdh = 0, hpcsr = 0;

  // Units.
  int16_t maxunit = 0;
  uint8_t curunit = 0;
  drvdef* unitdrv[4] = {};
  uint8_t restored[4] = {};
  drvdef* curdrv = nullptr;
  drvdef* cnflist = nullptr;

  // Position registers.
  int16_t curcyl = 0;
  uint8_t curhead = 0;
  uint8_t cursec = 0;
  uint8_t* curbuf = nullptr;

  // Geometry constants.
  uint8_t maxsec = 16;
  uint16_t secsize = 512;
  int16_t skew = 7;

  // Buffers.
  std::vector<uint8_t> secbuf; // kSecbufSize bytes once allocated
  ilvent ilvtab[kIlvMax] = {};

  // Alternate sector table.
  std::vector<astent> astab; // capacity fixed at set-up
  uint16_t astmax = 0;
  uint8_t astcnt = 0;
  uint16_t astvalid = 0;
  uint16_t astdirty = 0;
  // Beside astab: the block that holds each entry's data now, or 0 while
  // it is still in the listed sector itself. The record on disk gives
  // entry i (from 1) block i; during a session the data stays where that
  // record has it, and only the save puts it in table order.
  uint16_t astalt[kAstRecMaxEntries] = {};
  uint8_t astdisk = 0; // entries of the record on disk: blocks 1 to astdisk are theirs
  astent astdsk[kAstRecMaxEntries] = {}; // those entries, in the record's order
  std::vector<trkimg> trkkeep; // tracks that the marking must not lose on a retry
  astrefusal astrefused;       // why the last record read was refused

  // Controller results and register values.
  uint16_t hderrno = 0; // bit 15 marks a fatal code
  uint16_t eccmode = 1;
  uint8_t sdhbits = 0;
  uint8_t wpcreg = 0;
  uint8_t stepreg = 0;
  uint8_t gapreg = 0;
  // Failures of the host under the drives (an image file that cannot be
  // read or written), which are not the disk's: see hdhost.
  uint8_t hostfail = 0; // one happened during the session
  uint8_t hosthold = 0; // a change of the disk is under way that must finish first
  uint8_t hostheld = 0; // one happened under the hold: the command ends after it
  std::string hostwhy;  // the held one's cause, until a report prints it

  // Range results of gldlims.
  uint16_t firstcyl = 0, firsthead = 0, lastcyl = 0, lasthead = 0;

  // Saved Ctrl-Break checking state.
  uint8_t brkstate = 0;

  // Console input.
  bool conend = false;   // standard input has ended; later reads give no line
  char ansbuf[130] = {}; // prompt's answer buffer, shared by every prompt

  // A scripted session under --strict (base/script.h): how far it is from
  // its stop, and the first error message not yet stopped at.
  uint8_t strictstep = 0;
  std::string stricterr;
  // Lines for the operator that set-up holds until its last clear screen
  // (base/notes.h).
  bool holdnotes = false;
  std::vector<std::string> notes;
};

// How the dialogue meets a script, from the command line: answers echoed
// after their prompts, the end at the first question or error message a
// script cannot have planned for, progress as whole lines.
struct Scripting {
  bool echo = false;
  bool strict = false;
  bool lines = false; // honoured only when standard output is no terminal
};

// What the drive of a unit holds, as the operator reads it off the disk's
// label: the image's name and size.
struct DiskShape {
  std::string name;
  int cylinders = 0, heads = 0;
};

struct State : Progvars {
  // The machine under the program: console, clock, break signal, ports.
  Console* con = nullptr;
  Clock* clock = nullptr;
  PortBus* bus = nullptr;
  BreakCtl* brk = nullptr;
  // Where an interrupted change of a disk finds what to put back; null:
  // nothing is kept (the changes are then not protected).
  KeepStore* keep = nullptr;
  // The operator's hands: called when the cartridge change prompt of
  // CHANGE has been answered, with the current unit.
  std::function<void(uint8_t unit)> change_cartridge;
  // What is in a unit's drive; false for an empty drive. Unset: not known.
  std::function<bool(uint8_t unit, DiskShape* shape)> disk_shape;
  Scripting script;

  // Back to the initial value of every program-wide variable; the
  // machine under the program stays wired.
  void reset() { static_cast<Progvars&>(*this) = Progvars{}; }
};

// The eight port addresses of the controller at base.
inline void setports(State& st, uint16_t base) {
  st.hpbase = base;
  st.hpdat = base;
  st.hperr = uint16_t(base + 1); // also the write precompensation register
  st.hpsc = uint16_t(base + 2);
  st.hpsec = uint16_t(base + 3);
  st.hpcl = uint16_t(base + 4);
  st.hpch = uint16_t(base + 5);
  st.hpsdh = uint16_t(base + 6);
  st.hpcsr = uint16_t(base + 7);
}

} // namespace rz
