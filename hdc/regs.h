// The controller's registers as the program sees them: offsets from the
// base address, command bytes, status and error bits, the bad-block flag
// of a sector ID, and the program's error codes.
//
//   offset | read             | write
//   -------+------------------+-------------------------------------
//   0      | data             | data
//   1      | error            | write precompensation (restore only)
//   2      | sector count     | sector count
//   3      | sector number    | sector number (gap length for format)
//   4      | cylinder low     | cylinder low
//   5      | cylinder high    | cylinder high
//   6      | size/drive/head  | size/drive/head
//   7      | status           | command
#pragma once

#include <cstdint>

namespace rz {

// The register offsets, as in the table above.
enum : uint16_t { kDat = 0, kErr = 1, kSc = 2, kSec = 3, kCl = 4, kCh = 5, kSdh = 6, kCsr = 7 };

// Command bytes.
enum : uint8_t {
  kCmdNone = 0x00,
  kCmdRestore = 0x10, // OR step rate
  kCmdRead = 0x20,
  kCmdWrite = 0x30,
  kCmdScanId = 0x40,
  kCmdFormat = 0x50,
  kCmdSeek = 0x70, // OR step rate
};

// Status bits.
enum : uint8_t {
  kStBusy = 0x80,  // a command is executing
  kStReady = 0x40, // the selected drive is ready
  kStWf = 0x20,    // write fault
  kStSc = 0x10,    // seek complete
  kStDrq = 0x08,   // data request (never tested)
  kStCorr = 0x04,  // a data error was corrected
  kStErr = 0x01,   // the error register holds the cause
};

// Error register bits.
enum : uint8_t {
  kErBadBlock = 0x80, // the ID carried the bad-block flag
  kErUncorr = 0x40,   // uncorrectable data
  kErIdCrc = 0x20,    // CRC error in an ID field
  kErIdNf = 0x10,     // ID not found
  kErAbort = 0x04,    // aborted command
  kErTrack0 = 0x02,   // track 0 not found on restore
  kErDamNf = 0x01,    // data address mark not found
};

// The size/drive/head register: bit 4 the unit, bits 0-3 the head.
constexpr uint8_t kSdhUnitHead = 0x1F;
constexpr uint8_t kSdhSector512 = 0x20; // sector size code of 512 bytes
constexpr uint8_t kSdhEcc = 0x80;       // ECC rather than CRC on data

// The flag byte of a sector ID in the format's interleave table.
constexpr uint8_t kIdGood = 0x00, kIdBadBlock = 0x80;

// Error codes; bit 15 marks a fatal one, the low bits index the names.
enum : uint16_t {
  kErrNone = 0,
  kErrNotReady = 0x8002,
  kErrSeek = 0x8004,
  kErrWriteFault = 0x8005,
  kErrCorrected = 7,
  kErrNoDam = 8,
  kErrRestore = 0x8009,
  kErrAbort = 0x800A,
  kErrNotFound = 11,
  kErrUncorrectable = 12,
  kErrBadBlock = 13,
  kFatal = 0x8000,
};

} // namespace rz
