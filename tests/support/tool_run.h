// Runs rivuzaz-disk in process, for the tests of the image tool (which
// link the tool's sources).
//
//   ToolRun r = run_tool(dir, {"show", "@d.img"});   // @NAME: dir / NAME
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/session.h"
#include "tools/disk_tool.h"

namespace rz::test {

struct ToolRun {
  int status;
  std::string out, err;
};

inline ToolRun run_tool(const TempDir& dir, std::vector<std::string> words) {
  std::vector<std::string> all{"rivuzaz-disk"};
  for (auto& w : words) all.push_back(w.rfind("@", 0) == 0 ? dir / w.substr(1) : w);
  std::vector<char*> argv;
  for (auto& w : all) argv.push_back(w.data());
  std::ostringstream out, err;
  ToolRun r;
  r.status = disk_tool(int(argv.size()), argv.data(), out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

} // namespace rz::test
