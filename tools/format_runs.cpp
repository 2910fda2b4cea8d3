#include "tools/format_runs.h"

namespace rz {

FormatRun track_run(const TrackFormat& t, int64_t track) {
  FormatRun r{track, track, t.formatted, 0, {}};
  if (!t.formatted) return r;
  r.interleave = measured_interleave(t);
  for (const SectorId& id : t.ids)
    if (id.flag & kIdBad) r.bad_ids.push_back(id.sec);
  return r;
}

std::vector<FormatRun> format_runs(const DiskImage& img) {
  const Geometry& g = img.geometry();
  std::vector<FormatRun> runs;
  for (int64_t t = 0; t < g.tracks(); ++t) {
    FormatRun now = track_run(img.track(int(t / g.heads), int(t % g.heads)), t);
    if (!runs.empty()) {
      FormatRun& open = runs.back();
      if (open.bad_ids.empty() && now.bad_ids.empty() && open.formatted == now.formatted &&
          open.interleave == now.interleave) {
        open.last = t;
        continue;
      }
    }
    runs.push_back(std::move(now));
  }
  return runs;
}

} // namespace rz
