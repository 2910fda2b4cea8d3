// rivuzaz-disk: create and inspect emulated disk images.
#include <cstdio>
#include <string>

#include "tools/disk_tool.h"

int main(int argc, char** argv) {
  std::string out, err;
  int status = rz::disk_tool(argc, argv, &out, &err);
  std::fputs(out.c_str(), stdout);
  std::fputs(err.c_str(), stderr);
  return status;
}
