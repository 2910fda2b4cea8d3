// The track file's header and records, byte by byte.
#include "formats/track_record.h"

#include <cstring>

#include "platform/le.h"

namespace rz {
namespace {

// Writes and checks the track file's header and its per-track records, and works out a track's
// interleave from its IDs. Both encoders clear their whole output before filling it, and both
// checks answer with an empty string or the reason for refusal.
constexpr char kMagic[4] = {'R', 'Z', 'T', 'F'};
constexpr int kIdsAt = 4; // the first ID's flag byte in a record

} // namespace

void encode_track_header(const Geometry& g, uint8_t* out) {
  std::memset(out, 0, kTrackHeaderSize);
  std::memcpy(out, kMagic, 4);
  w16l(out + 4, 1);
  w16l(out + 6, uint16_t(g.cylinders));
  w16l(out + 8, uint16_t(g.heads));
  w16l(out + 10, kSectorsPerTrack);
  w32l(out + 12, kTrackRecordSize);
}

std::string check_track_header(const Geometry& g, const uint8_t* in) {
  if (std::memcmp(in, kMagic, 4) != 0) return "not a track file";
  if (r16l(in + 4) != 1) return "unknown track file version " + std::to_string(r16l(in + 4));
  if (r16l(in + 6) != g.cylinders || r16l(in + 8) != g.heads)
    return "made for " + std::to_string(r16l(in + 6)) + " cylinders and " + std::to_string(r16l(in + 8)) +
           " heads, not the described " + std::to_string(g.cylinders) + " and " + std::to_string(g.heads);
  if (r16l(in + 10) != kSectorsPerTrack || r32l(in + 12) != kTrackRecordSize) return "unknown track layout";
  return {};
}

void encode_track(const TrackFormat& t, uint8_t* out) {
  std::memset(out, 0, kTrackRecordSize);
  // An unformatted track is thus 40 zero bytes, whatever its other fields hold.
  if (!t.formatted) return;
  out[0] = 1;
  w16l(out + 2, t.id_cyl);
  for (int k = 0; k < kSectorsPerTrack; ++k) {
    out[kIdsAt + 2 * k] = t.ids[k].flag;
    out[kIdsAt + 1 + 2 * k] = t.ids[k].sec;
  }
}

std::string decode_track(const uint8_t* in, TrackFormat* t) {
  *t = TrackFormat{};
  if (in[0] > 1) return "bad track state " + std::to_string(in[0]);
  if (in[0] == 0) return {};
  t->formatted = true;
  t->id_cyl = r16l(in + 2);
  for (int k = 0; k < kSectorsPerTrack; ++k) t->ids[k] = {in[kIdsAt + 2 * k], in[kIdsAt + 1 + 2 * k]};
  // The IDs are already in *t by now, so the returned text, not *t, tells whether the record is
  // good.
  if (!t->ids_valid()) return "bad sector IDs";
  return {};
}

int measured_interleave(const TrackFormat& t) {
  if (!t.formatted) return 0;
  // Adding the track length keeps the difference from going negative when sector 1 lies in an
  // earlier slot than sector 0. With sector 0 in slot 12 and sector 1 in slot 2, the step is 7.
  int f = (t.slot_of(1) - t.slot_of(0) + kSectorsPerTrack) % kSectorsPerTrack;
  // Every neighbouring pair, up to sectors 15 and 16, must show the same step.
  for (int s = 0; s + 1 < kSectorsPerTrack; ++s)
    if ((t.slot_of(s + 1) - t.slot_of(s) + kSectorsPerTrack) % kSectorsPerTrack != f) return 0;
  return f;
}

} // namespace rz
