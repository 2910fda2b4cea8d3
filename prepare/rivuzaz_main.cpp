// Entry point: wires the emulated hardware and the console to the program.
#include <cstdio>
#include <cctype>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "commands/state.h"
#include "emu/machine.h"
#include "platform/sigint_break.h"
#include "platform/std_console.h"
#include "platform/sys_clock.h"
#include "platform/stdout_write.h"
#include "prepare/prepare.h"
#include "shell/shell.h"

namespace {

// The prepare command: no dialogue on the console, a progress line when
// standard error is a terminal, the summary on standard output.
int run_prepare(const rz::MachineOptions& opt) {
  rz::SigintBreak brk;
  rz::SystemClock clock;
  rz::PrepareSeams seams;
  seams.clock = &clock;
  seams.brk = &brk;
  if (::isatty(2) == 1) seams.progress = [](std::string_view s) { (void)!::write(2, s.data(), s.size()); };
  int status;
  try {
    status = rz::prepare(*opt.prepare, opt, seams);
  } catch (const std::exception& e) {
    seams.err += std::string("rivuzaz: internal error: ") + e.what() + "\n";
    status = 2;
  }
  if (int e = rz::write_stdout(seams.out)) {
    seams.err += rz::stdout_error("rivuzaz", e);
    if (status == 0) status = 1;
  }
  std::fputs(seams.err.c_str(), stderr);
  return status;
}

// The command words in full, for completion at a terminal.
std::vector<std::string> command_words() {
  std::vector<std::string> words;
  for (const rz::cmdent* c = rz::cmdtab; c->name && *c->name; ++c) {
    std::string w = c->name;
    for (char& ch : w) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    words.push_back(w);
  }
  return words;
}

} // namespace

int main(int argc, char** argv) {
  rz::MachineOptions opt;
  int status = rz::parse_command_line(argc, argv, opt);
  if (status >= 0) return status;
  if (opt.prepare) return run_prepare(opt);

  std::string error;
  std::unique_ptr<rz::Machine> machine = rz::Machine::open(opt, &error);
  if (!machine) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }

  rz::SigintBreak brk;
  rz::StdConsole con(brk.wakefd(), command_words());
  rz::SystemClock clock;
  rz::State st;
  st.con = &con;
  st.clock = &clock;
  st.brk = &brk;
  st.bus = &machine->bus();
  st.keep = machine->keep_store();
  st.change_cartridge = [&machine](uint8_t unit) { machine->change_cartridge(unit); };
  st.disk_shape = [&machine](uint8_t unit, rz::DiskShape* d) {
    return machine->disk_in(unit, &d->name, &d->cylinders, &d->heads);
  };
  st.script = {opt.echo, opt.strict, opt.progress_lines};

  try {
    status = rz::run(st);
  } catch (const std::exception& e) {
    con.err(std::string("rivuzaz: internal error: ") + e.what() + "\n");
    status = 2;
  }
  std::string note = machine->closing_note();
  if (!note.empty()) con.err(note + "\n");
  // The closing note's own writes can fail too.
  if (status == 0 && machine->host_failed()) status = rz::kExitHostFail;
  return status;
}
