// rivuzaz-disk: create and inspect emulated disk images.
#include <iostream>

#include "platform/stdout_write.h"
#include "tools/disk_tool.h"

int main(int argc, char** argv) {
  rz::StdoutBuf buf;
  std::ostream out(&buf);
  int status = rz::disk_tool(argc, argv, out, std::cerr);
  out.flush();
  // A report that does not reach its reader is a failure of the command.
  if (int e = buf.error()) {
    std::cerr << rz::stdout_error("rivuzaz-disk", e);
    if (status == 0) status = 1;
  }
  return status;
}
