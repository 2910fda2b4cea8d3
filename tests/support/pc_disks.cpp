#include "tests/support/pc_disks.h"

#include <stdexcept>

namespace rz::test {

std::string prepare_disk(Session& s, const DriveType& type, const std::string& commands) {
  // Base, drives, the file, the type, and NO to both updates.
  s.input(std::string("\n\n") + type.file + "\n" + std::to_string(type.choice) + "\n\n\n" + commands + "EXIT\n");
  std::string img = s.image("disk.img", type.cylinders, type.heads);
  copy_source_file(std::string("tools/testdata/") + type.file, s.dir / type.file);
  int status = s.run();
  s.close();
  if (status != 0) throw std::runtime_error("the preparation ended with status " + std::to_string(status) + ": " + s.err());
  return img;
}

std::string prepare_eight_units(Session& s) {
  // Unit 0 from cylinder 0 head 2, unit 3 from cylinder 14 head 1, unit 6
  // from cylinder 29 head 1.
  return prepare_disk(s, kEightUnits,
                      "CLEARAST\nFORMAT ALL\nYES\nBADSECTOR 0 2 1\nBADSECTOR 14 1 1\nBADSECTOR 29 1 3\n"
                      "INIT ALL\nYES\nUNIT0\nUNIT1\nUNIT2\nUNIT3\nUNIT4\nUNIT5\nUNIT6\nUNIT7\n");
}

std::string prepare_all_units(Session& s, const DriveType& type, int units) {
  std::string labels;
  for (int n = 0; n < units; ++n) labels += "UNIT" + std::to_string(n) + "\n";
  return prepare_disk(s, type, "CLEARAST\nFORMAT ALL\nYES\nINIT ALL\nYES\n" + labels);
}

const std::string& eight_unit_disk() {
  static Session s; // removed with its folder when the program ends
  static const std::string img = prepare_eight_units(s);
  return img;
}

} // namespace rz::test
