// rivuzaz-disk: create and inspect emulated disk images.
#include <cstdio>
#include <string>

#include "platform/stdout_write.h"
#include "tools/disk_tool.h"

int main(int argc, char** argv) {
  std::string out, err;
  int status = rz::disk_tool(argc, argv, &out, &err);
  // A report that does not reach its reader is a failure of the command.
  if (int e = rz::write_stdout(out)) {
    err += rz::stdout_error("rivuzaz-disk", e);
    if (status == 0) status = 1;
  }
  std::fputs(err.c_str(), stderr);
  return status;
}
