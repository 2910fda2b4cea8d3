// The image's description file (IMAGE.json): geometry, removable flag,
// drive fault and media defects, as JSON, one defect a line:
//
//   {
//     "rivuzaz-disk": 1,
//     "cylinders": 615,
//     ...
//     "fault": "none",
//     "defects": [
//       {"cylinder":10,"head":2,"sector":5,"kind":"no-id"},
//       {"cylinder":3,"head":1,"sector":"all","kind":"abort"},
//       {"cylinder":7,"head":0,"sector":2,"kind":"intermittent:3","count":4}
//     ]
//   }
//
// "count", the reads (or stops) an intermittent (or partial) defect has
// seen so far, is left out when 0, as descriptions older than it are.
//
// Neither side holds the text whole: it is written a piece at a time and
// read as a stream of parse events, so that a description of any length
// the programs accept costs little memory. The reading stops at the first
// thing the format does not have (see sidecar_reader.h), so that one the
// programs refuse costs no more.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "emu/disk_defs.h"

namespace rz {

// The longest description the programs read (and so write).
constexpr int64_t kMaxSidecarBytes = int64_t(1) << 24;

// Takes the next piece of an encoded description.
using SidecarPut = std::function<void(std::string_view)>;

// The text, handed to `put` piece after piece.
void encode_sidecar(const DiskSpec& spec, const SidecarPut& put);
// The whole text at once.
std::string encode_sidecar(const DiskSpec& spec);
// The same with the defects of the map, spec.defects passed over: a disk
// in use keeps its defects only there.
void encode_sidecar(const DiskSpec& spec, const DefectMap& defects, const SidecarPut& put);

// Empty, or why the text is not a description the emulator takes. A text
// in the form the programs write is read once (sidecar_plain.h); any other
// is read again from the start of the stream (which must seek back), once
// for the fields, then for the defects with the geometry known.
std::string decode_sidecar(std::istream& in, DiskSpec* spec);
// The same from a text in memory.
std::string decode_sidecar(const std::string& text, DiskSpec* spec);
// The same with the defects put in a map instead of spec->defects, which
// stays empty: the list is never made.
std::string decode_sidecar(std::istream& in, DiskSpec* spec, DefectMap* defects);
// The full reading alone, whatever the form of the text: what the quick
// reading takes must read the same through it, as the tests and the fuzz
// target check.
std::string decode_sidecar_full(std::istream& in, DiskSpec* spec, DefectMap* defects);

} // namespace rz
