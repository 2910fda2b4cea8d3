// The quick reading of a description (see sidecar.h) in the form the
// programs write it: one pass over the text, each defect straight into the
// map, no value built. It takes only a plain part of JSON whose meaning
// leaves no doubt: no escapes, names and numbers short, each field once,
// the fields before the defects. At anything else, and at any value the
// format refuses, it gives up; the full reading (sidecar_reader.h) then
// reads the text from its start and says what is wrong with it. What it
// takes, the full reading takes the same way.
#pragma once

#include <streambuf>

#include "emu/disk_defs.h"

namespace rz {

// True with *spec (its defects list left empty) and *defects filled from
// the text; false when the text is not in the plain form or not a
// description, with both as they were.
bool read_plain_sidecar(std::streambuf& in, DiskSpec* spec, DefectMap* defects);

} // namespace rz
