// The image's description file (IMAGE.json): geometry, removable flag,
// drive fault and media defects, as JSON:
//
//   {
//     "rivuzaz-disk": 1,
//     "cylinders": 615, "heads": 4, "sectors": 17, "sector_size": 512,
//     "removable": false,
//     "fault": "none",
//     "defects": [ { "cylinder": 10, "head": 2, "sector": 5, "kind": "no-id" },
//                  { "cylinder": 3, "head": 1, "sector": "all", "kind": "abort" } ]
//   }
#pragma once

#include <string>

#include "platform/disk_defs.h"

namespace rz {

std::string encode_sidecar(const DiskSpec& spec);
// Empty, or why the text is not a description the emulator takes.
std::string decode_sidecar(const std::string& text, DiskSpec* spec);

} // namespace rz
