#include "tests/support/prepared_disk.h"

#include <stdexcept>

#include "tests/support/session.h"

namespace rz::test {

std::string prepared_disk(const std::string& path, const std::vector<astent>& listed) {
  std::string input = "\n\ncmd_disks.cnf\n2\n\n\nCLEARAST\nFORMAT ALL\nYES\n";
  for (const astent& e : listed)
    input += "BADSECTOR " + std::to_string(e.cyl) + " " + std::to_string(e.head) + " " + std::to_string(e.sec) + "\n";
  input += "INIT ALL\nYES\nDATA\nSECOND\nEXIT\n";
  make_image(path, kPreparedCyls, kPreparedHeads);
  Session s(input);
  s.opt.disk0 = {path};
  copy_source_file("commands/testdata/cmd_disks.cnf", s.dir / "cmd_disks.cnf");
  if (int status = s.run(); status != 0)
    throw std::runtime_error("preparing " + path + " ended with status " + std::to_string(status) + ": " + s.err());
  return path;
}

} // namespace rz::test
