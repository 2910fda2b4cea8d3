// Fuzz target for the keep record's decoder, which every start runs on
// whatever it finds kept beside a disk: the input is the record (sealed
// again with its CRC when its first byte is odd, so that what lies
// behind the seal is explored too).
//
// Whatever the input holds, decoding must not crash or read past it; a
// record of one kind decodes as that kind alone and encodes back to the
// input byte for byte (but the one byte a track's reader passes over), so
// nothing of it goes unread; anything else decodes as neither kind.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/keep_record.h"
#include "fuzz/capture.h"
#include "platform/le.h"

namespace {

using namespace rz;
using fuzz::broken;

std::vector<uint8_t> resealed(std::vector<uint8_t> b) {
  w32l(b.data() + 8, uint32_t(::crc32(::crc32(0, nullptr, 0), b.data() + kKeepHead, uInt(b.size() - kKeepHead))));
  return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's bytes, so that a read past them is seen.
  std::vector<uint8_t> b(data, data + size);
  if (size >= kKeepHead && (data[0] & 1)) {
    b[0] = 'R';
    b = resealed(b);
  }
  const KeepKind kind = keep_kind(b.data(), b.size());
  if (kind != KeepKind::none && !keep_sealed(b.data(), b.size())) broken("a record of a kind that is not sealed");
  KeptAlts alts;
  KeptTrack track;
  const bool is_alts = decode_keep(b.data(), b.size(), &alts);
  const bool is_track = decode_keep(b.data(), b.size(), &track);
  if (is_alts != (kind == KeepKind::alts)) broken("alternates decoded against their kind");
  if (is_track != (kind == KeepKind::track)) broken("a track decoded against its kind");
  if (is_alts && encode_keep(alts) != b) broken("alternates encode to other bytes");
  if (is_track) {
    // The zero byte after the head is not read: a record with another
    // there is the same track.
    std::vector<uint8_t> as_written = b;
    as_written[kKeepHead + 3] = 0;
    if (encode_keep(track) != resealed(as_written)) broken("a track encodes to other bytes");
  }
  if (is_alts && alts.data.size() != alts.blk.size() * kKeepSector) broken("blocks without their data");
  if (is_track && track.data.size() != track.ilv.size() * kKeepSector) broken("sectors without their data");
  return 0;
}
