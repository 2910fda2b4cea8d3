// The track file's header and records both ways, what a corrupt one is,
// and the interleave a track's IDs show.
#include "formats/track_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/interleave.h"

namespace rz::test {
namespace {

// Checks that track records survive encoding and decoding, that damaged records and headers are
// refused with the expected text, and that the interleave is read back from the IDs. The tracks
// come from this helper, which has mkilv lay out the table and copies it into a formatted track;
// tests then alter single IDs or bytes.
TrackFormat laid_out(int16_t f, uint16_t cyl) {
  ilvent tab[kSectorsPerTrack];
  mkilv(tab, kSectorsPerTrack, f);
  TrackFormat t;
  t.formatted = true;
  t.id_cyl = cyl;
  for (int k = 0; k < kSectorsPerTrack; ++k) t.ids[k] = {tab[k].flag, tab[k].sec};
  return t;
}

TEST(TrackRecord, RecordsComeBackAsTheyWere) {
  TrackFormat flagged = laid_out(7, 0x1234);
  // Slot 3's flag lands at byte 4 + 2 * 3 = 10 of the record, within the bytes listed below. Slot
  // 16's lies past them and is covered by the comparison after decoding.
  flagged.ids[3].flag = kIdBad;
  flagged.ids[16].flag = kIdMissing;
  const struct {
    const char* name;
    TrackFormat t;
    std::vector<uint8_t> head; // the record's first bytes
  } cases[] = {
      {"unformatted", TrackFormat{}, {0, 0, 0, 0, 0, 0}},
      {"interleave 1", laid_out(1, 300), {1, 0, 0x2C, 0x01, 0, 0, 0, 1, 0, 2}},
      {"interleave 7 with flags", flagged, {1, 0, 0x34, 0x12, 0, 0, 0, 5, 0, 10, 0x80, 15, 0, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The filler shows that encoding clears the bytes it has no value for, such as the last two.
    std::vector<uint8_t> rec(kTrackRecordSize, 0xEE);
    encode_track(c.t, rec.data());
    EXPECT_EQ(std::vector<uint8_t>(rec.begin(), rec.begin() + ptrdiff_t(c.head.size())), c.head);
    EXPECT_EQ(rec[38], 0);
    EXPECT_EQ(rec[39], 0);
    TrackFormat back;
    EXPECT_EQ(decode_track(rec.data(), &back), "");
    EXPECT_EQ(back, c.t);
  }
}

TEST(TrackRecord, ACorruptRecordSaysWhy) {
  const struct {
    const char* name;
    // Byte 5 is the sector number in slot 0. Setting it to 17 goes past the highest sector, 16,
    // and setting it to 5 repeats the number slot 5 already holds.
    int at;
    uint8_t value;
    const char* why;
  } cases[] = {
      {"an unknown state", 0, 2, "bad track state 2"},
      {"a sector number past the track", 5, 17, "bad sector IDs"},
      {"a sector twice", 5, 5, "bad sector IDs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> rec(kTrackRecordSize);
    encode_track(laid_out(1, 0), rec.data());
    rec[size_t(c.at)] = c.value;
    TrackFormat back;
    EXPECT_EQ(decode_track(rec.data(), &back), c.why);
  }
}

TEST(TrackRecord, TheHeaderFitsItsGeometryOnly) {
  const Geometry g{615, 4};
  std::vector<uint8_t> head(kTrackHeaderSize, 0xEE);
  encode_track_header(g, head.data());
  // 615 is 0x0267, stored low byte first.
  EXPECT_EQ(head, (std::vector<uint8_t>{'R', 'Z', 'T', 'F', 1, 0, 0x67, 0x02, 4, 0, 17, 0, 40, 0, 0, 0}));
  const struct {
    const char* name;
    int at;
    uint8_t value;
    Geometry g;
    // The cases that write 'R' at byte 0 change nothing there, so in the 615 by 6 case only the
    // geometry asked for differs.
    const char* why;
  } cases[] = {
      {"as written", 0, 'R', g, ""},
      {"another magic", 3, 'X', g, "not a track file"},
      {"another version", 4, 2, g, "unknown track file version 2"},
      {"another geometry", 0, 'R', Geometry{615, 6},
       "made for 615 cylinders and 4 heads, not the described 615 and 6"},
      {"another track length", 10, 18, g, "unknown track layout"},
      {"another record length", 12, 41, g, "unknown track layout"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> h = head;
    h[size_t(c.at)] = c.value;
    EXPECT_EQ(check_track_header(c.g, h.data()), c.why);
  }
  // Cylinder 1 with 4 heads, head 2, is record 1 * 4 + 2 = 6.
  EXPECT_EQ(track_record_offset(g, 1, 2), 16 + 40 * 6);
  EXPECT_EQ(track_file_size(g), 16 + 40 * 615 * 4);
}

TEST(TrackRecord, TheInterleaveOfATrackIsItsStepOrNone) {
  TrackFormat swapped = laid_out(3, 0);
  // Sector 0 moves to slot 1 while sector 1 stays in slot 3, so the first step is 2 and the next,
  // to slot 6, is 3: no single interleave.
  std::swap(swapped.ids[0], swapped.ids[1]);
  const struct {
    const char* name;
    TrackFormat t;
    int want;
  } cases[] = {
      {"unformatted", TrackFormat{}, 0},
      {"interleave 1", laid_out(1, 0), 1},
      {"interleave 7", laid_out(7, 0), 7},
      {"interleave 16", laid_out(16, 0), 16},
      {"no single step", swapped, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(measured_interleave(c.t), c.want) << c.name;
}

} // namespace
} // namespace rz::test
