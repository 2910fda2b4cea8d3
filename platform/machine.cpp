// Not built yet.
#include "platform/machine.h"

namespace rz {

int parse_command_line(int, char**, MachineOptions&) { return -1; }
std::unique_ptr<Machine> Machine::open(const MachineOptions&, std::string* error) {
  *error = "rivuzaz: no emulated controller yet";
  return nullptr;
}

} // namespace rz
