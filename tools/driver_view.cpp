#include "tools/driver_view.h"

#include <algorithm>
#include <vector>

#include "platform/file_io.h"
#include "emu/keep_file.h"

namespace rz {

bool DriverView::load(DiskImage& img, DriverView* view, std::string* why) {
  // An interrupted save or marking may have left the alternates or a
  // track out of step with block 0 until rivuzaz puts them back.
  if (std::string kept = keep_pending(posix_io(), img); !kept.empty()) {
    *why = kept;
    return false;
  }
  std::vector<uint8_t> b0(kSectorSize);
  std::string what = "no bad-sector table record in block 0";
  if (img.track(0, 0).formatted && img.read_sector(0, 0, 0, b0.data()) == 0 &&
      decode(img.geometry(), b0.data(), view, &what))
    return true;
  *why = img.path() + ": " + what;
  return false;
}

bool DriverView::decode(const Geometry& g, const uint8_t* block0, DriverView* view, std::string* what) {
  auto refuse = [&](const std::string& w) {
    *what = w;
    return false;
  };
  if (!decode_ast_record(block0, &view->rec_)) return refuse("no bad-sector table record in block 0");
  const AstRecord& r = view->rec_;
  if (r.maxcyl + 1 != g.cylinders || r.maxhead + 1 != g.heads || r.maxsec + 1 != kSectorsPerTrack || r.maxlun > 7)
    return refuse("block 0's record does not describe this disk's geometry");
  view->heads_ = g.heads;
  const auto blk = [&](int64_t c, int64_t h, int64_t s) { return (c * g.heads + h) * kSectorsPerTrack + s; };
  // The alternate area ends where the first unit begins.
  const int64_t alt_tracks = int64_t(r.units[0].scyl) * g.heads + r.units[0].shead;
  view->altlim_ = alt_tracks * kSectorsPerTrack - 1;
  if (alt_tracks < 1) return refuse("block 0's record has no alternate area");
  for (int n = 0; n < view->units(); ++n) {
    const AstUnit& u = r.units[n];
    const int64_t start = int64_t(u.scyl) * g.heads + u.shead;
    if (u.shead >= g.heads || u.ntrks == 0 || start + u.ntrks > g.tracks())
      return refuse("block 0's record has a logical unit " + std::to_string(n) + " outside the disk");
    // A volume written there would overwrite the record or the alternates.
    if (start < alt_tracks)
      return refuse("block 0's record has a logical unit " + std::to_string(n) + " in its alternate area");
  }
  if (r.count > std::min<int64_t>(kAstRecMaxEntries, view->altlim_))
    return refuse("block 0's record lists more sectors than its alternate area holds");
  view->alt_.clear();
  int64_t last = view->altlim_;
  for (size_t i = 0; i < r.entries.size(); ++i) {
    const AstEntry& e = r.entries[i];
    const int64_t b = blk(e.cyl, e.head, e.sec);
    // Sorted, each once, on the disk and outside the alternate area: as
    // the program writes them.
    if (e.cyl >= g.cylinders || e.head >= g.heads || e.sec >= kSectorsPerTrack || b <= last)
      return refuse("block 0's record has an entry out of order or off the disk");
    last = b;
    view->alt_[b] = int64_t(i) + 1;
  }
  return true;
}

UnitSpan DriverView::unit(int n) const {
  const AstUnit& u = rec_.units[n];
  return {(int64_t(u.scyl) * heads_ + u.shead) * kSectorsPerTrack,
          std::min<int64_t>(int64_t(u.ntrks) * kSectorsPerTrack, 65535)};
}

} // namespace rz
