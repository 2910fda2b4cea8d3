// The tracks' low-level formats as runs of consecutive tracks (linear
// track order: cylinder, then head) that share one format. A track with
// bad-block IDs is always a run of its own, so that its IDs can be named.
#pragma once

#include <cstdint>
#include <vector>

#include "emu/disk_image.h"

namespace rz {

// Consecutive tracks formatted alike with no ID flagged bad; a track with one is a run alone.
struct FormatRun {
  int64_t first = 0, last = 0; // linear tracks, inclusive
  bool formatted = false;
  int interleave = 0;          // 1 to 16, or 0: the IDs follow no single step
  std::vector<int> bad_ids;    // sectors whose ID carries the bad-block flag, in slot order
};

// One run's format for one track.
FormatRun track_run(const TrackFormat& t, int64_t track);
// Every track of the image, run by run from track 0.
std::vector<FormatRun> format_runs(const DiskImage& img);

} // namespace rz
