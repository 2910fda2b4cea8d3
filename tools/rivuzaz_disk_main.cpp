// rivuzaz-disk: create and inspect emulated disk images.
#include <iostream>

#include "tools/disk_tool.h"

int main(int argc, char** argv) {
  int status = rz::disk_tool(argc, argv, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
