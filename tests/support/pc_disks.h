// Disks prepared by the program itself, for the tests of the image
// tool's exports: a session on a fresh image with the drive types of
// tools/testdata/pc_disks.cnf, closed when the commands have run.
//
//   Session s;
//   std::string img = prepare_disk(s, kEightUnits, "CLEARAST\nFORMAT ALL\nYES\n...");
#pragma once

#include <string>

#include "tests/support/session.h"

namespace rz::test {

struct DriveType {
  int choice; // in the menu
  int cylinders, heads;
  const char* file = "pc_disks.cnf"; // in tools/testdata
};
constexpr DriveType kEightUnits{2, 40, 4}; // "EIGHT UNIT 40x4", 2 alternate tracks
constexpr DriveType kTwoUnits{1, 20, 2};   // "TWO UNIT 20x2", 1 alternate track
// The larger disks of pc_big_disks.cnf, every unit a volume of 614 or
// more tracks; the export's layout is past 65535 blocks on each.
constexpr DriveType kEight820x6{3, 820, 6, "pc_big_disks.cnf"};  // "EIGHT 820x6"
constexpr DriveType kSample1024x8{2, 1024, 8, "pc_big_disks.cnf"}; // "70MB 1024x8", as RIVUZAZ.CNF has it
constexpr DriveType kEight1024x8{1, 1024, 8, "pc_big_disks.cnf"}; // "EIGHT 1024x8": eight units of 1023 tracks

// Makes dir/disk.img, runs the program on it with `commands` after the
// set-up questions (EXIT is added), and gives the image's path. Throws
// std::runtime_error when the program does not end with status 0.
std::string prepare_disk(Session& s, const DriveType& type, const std::string& commands);

// Every volume prepared and labelled UNIT0 to UNIT7, with three listed
// sectors: unit 0's and unit 3's first FAT sectors and unit 6's
// root directory, where its label is.
std::string prepare_eight_units(Session& s);
// One such disk for every test of a test program, prepared at its first
// use: to be read, never changed.
const std::string& eight_unit_disk();
// Every unit of the type formatted and INIT's volumes labelled UNIT0 on.
std::string prepare_all_units(Session& s, const DriveType& type, int units);

} // namespace rz::test
