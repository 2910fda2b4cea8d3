// export IMAGE --disk OUT: the whole prepared disk as a standard PC disk
// (see pc_disk.h), with every listed sector taken from its alternate, as
// a raw image or a fixed VHD. IMAGE is only read.
#pragma once

#include <string>

#include "platform/file_io.h"
#include "tools/pc_disk.h"

namespace rz {

// What export --disk is asked.
struct PcExport {
  std::string image, out;
  bool vhd = false;
  bool replace = false; // --force
  bool dynamic = false; // with vhd: a dynamic VHD (vhd_dynamic.h), else a fixed one
};

// Writes OUT; what moved and what was written as lines in *report. Empty,
// or the one line that says why nothing was written.
std::string export_pc_disk(const PcExport& x, FileIo& io, std::string* report);

// The report's lines for a layout made from a disk of `cylinders`.
std::string describe_pc_layout(const PcLayout& l, int cylinders);

} // namespace rz
