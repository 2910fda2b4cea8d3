// The defect list and its map by track: the map must give what the list
// says, entry by entry, whatever order the defects came in.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "emu/disk_defs.h"

namespace rz::test {
namespace {

// The defect acting on a sector as the list says it: the sector's own
// entry, else its track's.
DefectKind from_list(const std::vector<Defect>& list, int c, int h, int s) {
  DefectKind track = DefectKind::none;
  for (const Defect& d : list) {
    if (d.cylinder != c || d.head != h) continue;
    if (d.sector == s) return d.kind;
    if (d.sector == kAllSectors) track = d.kind;
  }
  return track;
}

TEST(DefectMap, GivesTheSectorsOwnDefectElseItsTracks) {
  const Geometry g{4, 2};
  struct Row {
    const char* name;
    std::vector<Defect> set; // in this order
    int cyl, head, sec;
    DefectKind want;
  };
  using K = DefectKind;
  const Row rows[] = {
      {"nothing set", {}, 3, 1, 16, K::none},
      {"the sector's own", {{1, 0, 5, K::no_id}}, 1, 0, 5, K::no_id},
      {"the next sector", {{1, 0, 5, K::no_id}}, 1, 0, 6, K::none},
      {"the same sector on the other head", {{1, 0, 5, K::no_id}}, 1, 1, 5, K::none},
      {"the track's", {{2, 1, kAllSectors, K::abort}}, 2, 1, 16, K::abort},
      {"a sector over its track's", {{2, 1, kAllSectors, K::abort}, {2, 1, 3, K::correctable}}, 2, 1, 3,
       K::correctable},
      {"a track's replaces its sectors'", {{2, 1, 3, K::correctable}, {2, 1, kAllSectors, K::abort}}, 2, 1, 3,
       K::abort},
      {"a sector's removed, the track's shows", {{0, 0, kAllSectors, K::abort}, {0, 0, 9, K::no_dam},
                                                  {0, 0, 9, K::none}}, 0, 0, 9, K::abort},
      {"a track's removed with its sectors'", {{0, 0, 9, K::no_dam}, {0, 0, kAllSectors, K::none}}, 0, 0, 9,
       K::none},
      {"the last corner of the disk", {{3, 1, 16, K::write_fault}}, 3, 1, 16, K::write_fault},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    DefectMap map(g);
    DiskSpec spec;
    spec.geometry = g;
    for (const Defect& d : r.set) map.set(d), set_defect(spec, d);
    EXPECT_EQ(map.at(r.cyl, r.head, r.sec), r.want);
    EXPECT_EQ(map.list(), spec.defects);
    EXPECT_EQ(DefectMap(g, spec.defects).list(), spec.defects);
  }
}

// Long random sequences on the largest disk: the map and set_defect's
// list agree on every sector of the tracks touched.
TEST(DefectMap, AgreesWithTheListOnALongSequence) {
  const Geometry g{kMaxCylinders, kMaxHeads};
  std::mt19937 rng(7);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  DefectMap map(g);
  DiskSpec spec;
  spec.geometry = g;
  std::vector<Defect> touched;
  for (int i = 0; i < 3000; ++i) {
    // A few tracks, so that entries meet on them.
    Defect d{pick(3) * 511, pick(2) * 15, pick(20) - 2, DefectKind(pick(7))};
    if (d.sector < 0) d.sector = kAllSectors;
    if (d.sector >= kSectorsPerTrack) d.sector = kSectorsPerTrack - 1;
    map.set(d);
    set_defect(spec, d);
    touched.push_back(d);
  }
  EXPECT_EQ(map.list(), spec.defects);
  for (const Defect& d : touched)
    for (int s = 0; s < kSectorsPerTrack; ++s)
      ASSERT_EQ(map.at(d.cylinder, d.head, s), from_list(spec.defects, d.cylinder, d.head, s))
          << d.cylinder << "/" << d.head << "/" << s;
}

TEST(DefectNames, TheNumberMustFitTheKindAndPlace) {
  using K = DefectKind;
  const struct {
    Defect d;
    bool ok;
  } rows[] = {
      {{0, 0, 3, K::intermittent, 0, 1}, true},   {{0, 0, 3, K::intermittent, 0, 0}, false},
      {{0, 0, 3, K::intermittent, 0, 255}, true}, {{0, 0, 3, K::intermittent, 0, 256}, false},
      {{0, 0, 3, K::intermittent, 2, 3}, true},   {{0, 0, 3, K::intermittent, 3, 3}, false},
      {{0, 0, 3, K::partial, 0, 511}, true},      {{0, 0, 3, K::partial, 0, 512}, false},
      {{0, 0, kAllSectors, K::partial, 1, 16}, true}, {{0, 0, kAllSectors, K::partial, 0, 17}, false},
      {{0, 0, 3, K::partial, 2, 5}, false},       {{0, 0, 3, K::no_id, 0, 4}, false},
  };
  for (const auto& r : rows) EXPECT_EQ(check_defect(r.d).empty(), r.ok) << defect_name(r.d.kind, r.d.param);
}

TEST(DefectMap, KeepsEachNumberAndCountWithItsDefect) {
  const Geometry g{4, 2};
  DefectMap map(g);
  map.set({1, 0, kAllSectors, DefectKind::partial, 0, 9});
  map.set({1, 0, 4, DefectKind::intermittent, 2, 3});
  map.set({1, 0, 5, DefectKind::no_dam});
  ASSERT_NE(map.extra(1, 0, 4), nullptr);
  EXPECT_EQ(map.extra(1, 0, 4)->param, 3);
  EXPECT_EQ(map.extra(1, 0, 6)->param, 9); // the track's acts on a sector without its own
  EXPECT_EQ(map.extra(1, 0, 5), nullptr);  // its own, without a number, hides the track's
  map.extra(1, 0, 4)->count = 1;
  const std::vector<Defect> want = {{1, 0, kAllSectors, DefectKind::partial, 0, 9},
                                    {1, 0, 4, DefectKind::intermittent, 1, 3},
                                    {1, 0, 5, DefectKind::no_dam}};
  EXPECT_EQ(map.list(), want);
  map.set({1, 0, kAllSectors, DefectKind::none});
  EXPECT_EQ(map.list(), std::vector<Defect>{});
  EXPECT_EQ(map.extra(1, 0, 4), nullptr);
}

} // namespace
} // namespace rz::test
