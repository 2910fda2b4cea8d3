// An in-process session on the emulated machine, for tests of every
// subsystem: a temporary folder with disk images in it, the recording
// console, clock and break fakes, a Machine over the images and a State
// wired to all of them.
//
//   Session s("\n\n1\n...EXIT\n");          // scripted standard input
//   s.image("disk0.img", 306, 4);            // made in s.dir, in unit 0
//   add_defect(s.dir / "disk0.img", 10, 2, 5, DefectKind::uncorrectable);
//   s.opt.disk0 = {s.dir / "disk0.img"};     // optional; see wire()
//   EXPECT_EQ(s.run(), 0);                   // the whole program
//   EXPECT_THAT(s.out(), HasSubstr("Cmd: "));
//
// For unit tests of functions below the shell, call wire() and use s.st
// directly (set the drive definition yourself).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands/state.h"
#include "emu/controller.h"
#include "emu/disk_defs.h"
#include "emu/machine.h"
#include "formats/track_record.h"
#include "tests/support/fakes.h"

namespace rz::test {

// The source tree, for fixture files (RIVUZAZ.CNF, testdata/...).
constexpr const char* kSourceDir = RIVUZAZ_SOURCE_DIR;

// A fresh folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// Image helpers. Each throws std::runtime_error with the reason when it
// fails, which fails the test with that message.
void make_image(const std::string& path, int cylinders, int heads, bool removable = false);
// sector 0..16, or kAllSectors for the whole track; DefectKind::none
// removes the defect; param is the P or K of intermittent and partial.
void add_defect(const std::string& path, int cyl, int head, int sector, DefectKind kind, int param = 0);
void set_fault(const std::string& path, DriveFault fault);
// What the image holds: a track's recorded format and one block's bytes.
TrackFormat track_of(const std::string& path, int cyl, int head);
std::vector<uint8_t> read_block(const std::string& path, int64_t block);

// Whether something is kept for the disk, to be put back by the next
// start: a copy in its track file, or an IMAGE.keep beside it.
bool kept_copy(const std::string& image);

// Leaves something kept for the disk as an interrupted change leaves it:
// a sealed copy in its track file, or (legacy) a sealed IMAGE.keep.
void plant_kept_copy(const std::string& image, bool legacy);

// Writes a file (for example a configuration file); gives its path.
std::string write_file(const std::string& path, std::string_view content);
// Copies a file of the source tree (path relative to it) to `to`.
std::string copy_source_file(std::string_view from, const std::string& to);

class Session {
 public:
  explicit Session(std::string input = {});
  ~Session();

  // Makes an unformatted image `name` in dir and gives its full path.
  // The first image made goes into unit 0 unless opt.disk0 is set.
  std::string image(const std::string& name, int cylinders = kDefaultCylinders, int heads = kDefaultHeads);
  // Replaces the console's scripted input.
  void input(std::string text) { con = ScriptConsole(std::move(text)); }

  // Opens the machine over opt (unit 0 default: the first image made, or
  // a new 615 x 4 "disk0.img") and wires st: con, clock, brk, bus,
  // change_cartridge, and hpbase with the eight port addresses from
  // opt.base. Throws std::runtime_error when the machine cannot open.
  // Later calls only give st.
  State& wire();
  // wire(), then the whole program (rz::run) with dir as the current
  // folder; gives the exit status.
  int run();
  // Closes the machine, releasing its images (st.bus is then null).
  void close();

  const std::string& out() const { return con.out(); }
  const std::string& err() const { return con.err(); }
  Controller& chip() { return *machine->controller(); }

  TempDir dir;
  ScriptConsole con;
  FakeClock clock;
  FakeBreak brk;
  MachineOptions opt;
  State st;
  std::unique_ptr<Machine> machine;

 private:
  std::string first_image_;
};

} // namespace rz::test
