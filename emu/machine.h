// The emulated hardware behind the ports: the controller, its disk images
// and the command line that wires them up.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/portbus.h"
#include "platform/prepare_options.h"

namespace rz {

class Controller;
class FileIo;
class KeepStore;

// What the command line asks of the machine and of the session on it.
struct MachineOptions {
  // Cartridge lists of units 0 and 1; "-" is an empty drive. An empty
  // disk0 list means the default image rivuzaz0.img in the current folder.
  std::vector<std::string> disk0, disk1;
  uint16_t base = 0x300;
  // Test hooks: a log of every acknowledged write (hidden option
  // --ack-log FILE; see emu/ack_log.h), and the file-system seam
  // (null: the real one).
  std::string ack_log;
  FileIo* io = nullptr;
  // Busy lasts as long as the drive-time model says (--real-timing), and
  // the model's time of the session is told at the end (--disk-time).
  bool real_timing = false;
  bool disk_time = false;
  // How the dialogue meets a script: each answer echoed after its prompt
  // (--echo), the end at the first unplanned question or error message
  // (--strict), progress as whole lines (--progress=lines).
  bool echo = false;
  bool strict = false;
  bool progress_lines = false;
  // `rivuzaz prepare IMAGE ...`: one command to a ready disk instead of
  // the dialogue.
  std::optional<PrepareOptions> prepare;
};

// Parses the program's command line. Gives -1 when the program should go
// on, else the exit status (after --help, --version or a bad option, having
// printed what they print).
int parse_command_line(int argc, char** argv, MachineOptions& opt);
// The same, with what it prints going to *out and *err.
int parse_command_line(int argc, char** argv, MachineOptions& opt, std::string* out, std::string* err);

// A time as H:MM:SS, to the nearest second.
std::string clock_time(int64_t ns);

// The default image of unit 0 and its geometry when it has to be made.
constexpr const char* kDefaultImage = "rivuzaz0.img";
constexpr int kDefaultCylinders = 615, kDefaultHeads = 4; // 21 MB, a common drive of the day

// The machine under the program: its bus, drives, kept copies and closing note.
class Machine {
 public:
  virtual ~Machine() = default;
  // Opens (or, for the default image, creates) the images; nullptr with
  // one line of explanation in *error when that fails.
  static std::unique_ptr<Machine> open(const MachineOptions& opt, std::string* error);

  // Where the program reaches the controller; lives as long as the machine.
  virtual PortBus& bus() = 0;
  // The operator's hands: eject the unit's cartridge, insert the next one.
  virtual void change_cartridge(uint8_t unit) = 0;
  // Lines for standard error at the end of the program (for example that
  // the default image was created, or the emulated drive time), or empty.
  virtual std::string closing_note() = 0;
  // Whether a file of the machine failed on the host during the session
  // or at its closing note (whose own writes count once it is made).
  virtual bool host_failed() = 0;
  // Where the program keeps what an interrupted change must put back.
  virtual KeepStore* keep_store() = 0;
  // The disk in a unit's drive, as its label reads: the image's name and
  // size. False for an empty drive or a unit without one.
  virtual bool disk_in(uint8_t unit, std::string* name, int* cylinders, int* heads) {
    (void)unit, (void)name, (void)cylinders, (void)heads;
    return false;
  }
  // The emulated controller chip (its drive time, and for tests); null
  // on real hardware.
  virtual Controller* controller() { return nullptr; }
};

} // namespace rz
