// What show prints for each form the disk takes outside this program:
// the lines a user pastes into mtools, QEMU, Bochs, DOSBox and chdman,
// and what a hardware drive emulator fed from the raw image is given.
// The forms are the image as it is, the export of the whole disk
// (export --disk) and each unit's export as a PC disk (--unit N --pc);
// an export's file name is a placeholder for its OUT: IMAGE-pc.img and
// IMAGE-unitN-pc.img, IMAGE without a trailing ".img". Pure: the layouts
// are those the exports compute.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "emu/disk_defs.h"
#include "tools/ast_record.h"
#include "tools/driver_view.h"
#include "tools/format_runs.h"

namespace rz {

// One unit's mtools line.
struct MtoolsLine {
  int unit = 0;
  int64_t offset = 0; // bytes from the start of the file to the volume
  std::string line;   // mdir -i FILE@@OFFSET ::
};

// The lines for one form of the disk: the file, its geometry, a line per tool.
struct ExportForm {
  int unit = -1;           // the unit of a --unit N --pc export, else -1
  std::string file;        // the image, or the placeholder for OUT
  std::string command;     // the rivuzaz-disk line that makes it; empty for the image
  int cylinders = 0, heads = 0;
  std::vector<MtoolsLine> mtools;
  std::string qemu, bochs, dosbox, chdman; // empty where the form has none
};

// The interleave most formatted tracks have, and on how many.
struct MeasuredInterleave {
  int interleave = 0;       // 1 to 16; 0 when no track has a single step
  int64_t tracks = 0;       // formatted tracks of that interleave
  int64_t formatted = 0;    // formatted tracks in all
};
// The interleave the formatted runs have most often.
MeasuredInterleave measure_interleave(const std::vector<FormatRun>& runs);

// What the lines are made from, read off the image and its block 0.
struct ExportInput {
  std::string image;
  Geometry geometry;
  std::vector<UnitSpan> units; // empty: no valid record, so no exports
  // Whether every block an export reads (through its alternate where it
  // is listed) lies on a formatted track: export refuses the others.
  std::vector<bool> unit_reads; // one a unit; a unit past its end reads
  bool disk_reads = true;
  std::vector<AstEntry> listed;
  MeasuredInterleave interleave;
};

// Every form's lines, as show prints them.
struct ExportLines {
  ExportForm image;               // mtools, chdman
  MeasuredInterleave interleave;  // for a drive emulator, with `listed`
  std::vector<AstEntry> listed;
  std::optional<ExportForm> disk; // export --disk: mtools, QEMU, Bochs, chdman
  std::vector<ExportForm> units;  // --unit N --pc: the same and DOSBox
  std::vector<int> refused;       // units export would refuse (a track unformatted)
  bool disk_refused = false;      // so would export --disk
};

// The lines of every form; no forms but the image's without a valid record.
ExportLines export_lines(const ExportInput& in);

// show's text of them: a heading per form, a line per tool.
std::string export_lines_text(const ExportLines& x);

// The input for an image whose block 0 is `block0`.
ExportInput export_input(const DiskImage& img, const uint8_t* block0);

// A word the shell takes as it is: quoted when it holds anything but
// letters, digits and -_./@:=,+%.
std::string shell_word(const std::string& s);
// IMAGE without a trailing ".img".
std::string image_stem(const std::string& image);

} // namespace rz
