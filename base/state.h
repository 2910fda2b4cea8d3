// The base of the program state: the machine the program runs on (console,
// clock, break signal, port bus, keep store, the operator's hands) and the
// console dialogue's variables. Each layer above extends it with its own
// part (config/state.h, hdc/state.h, ast/state.h) up to the whole State
// (commands/state.h), so that a test can build a fresh one and run a whole
// session in-process; set-up starts from the same initial values with
// reset().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rz {

// The seams of platform/ that the state points to.
class Console;
class Clock;
class PortBus;
class BreakCtl;
class KeepStore;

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

// The console dialogue's program-wide variables with their initial values.
struct BaseVars {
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

// The base of the program state: what base/ works on.
struct BaseState : BaseVars {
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

  // Back to the initial value of this part's variables; the machine under
  // the program stays wired.
  void reset() { static_cast<BaseVars&>(*this) = BaseVars{}; }
};

} // namespace rz
