// Entry point: wires the emulated hardware and the console to the program.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "base/state.h"
#include "platform/machine.h"
#include "platform/sigint_break.h"
#include "platform/std_console.h"
#include "platform/sys_clock.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
  rz::MachineOptions opt;
  int status = rz::parse_command_line(argc, argv, opt);
  if (status >= 0) return status;

  std::string error;
  std::unique_ptr<rz::Machine> machine = rz::Machine::open(opt, &error);
  if (!machine) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }

  rz::SigintBreak brk;
  rz::StdConsole con(brk.wakefd());
  rz::SystemClock clock;
  rz::State st;
  st.con = &con;
  st.clock = &clock;
  st.brk = &brk;
  st.bus = &machine->bus();
  st.keep = machine->keep_store();
  st.change_cartridge = [&machine](uint8_t unit) { machine->change_cartridge(unit); };

  try {
    status = rz::run(st);
  } catch (const std::exception& e) {
    con.err(std::string("rivuzaz: internal error: ") + e.what() + "\n");
    status = 2;
  }
  std::string note = machine->closing_note();
  if (!note.empty()) con.err(note + "\n");
  return status;
}
