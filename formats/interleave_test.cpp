#include "formats/interleave.h"

#include <gtest/gtest.h>

#include <vector>

namespace rz {
namespace {

constexpr int kRoom = 32; // the longest track the tests lay out

std::vector<int> secs(const ilvent* tab, int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(tab[i].sec);
  return out;
}

struct Case {
  int n;
  int16_t f;
  std::vector<int> want;
};

TEST(Mkilv, TablesForKnownFactors) {
  const Case cases[] = {
      {17, 7, {0, 5, 10, 15, 3, 8, 13, 1, 6, 11, 16, 4, 9, 14, 2, 7, 12}},
      {17, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      {17, 2, {0, 9, 1, 10, 2, 11, 3, 12, 4, 13, 5, 14, 6, 15, 7, 16, 8}},
      {17, 16, {0, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
      // The factor equal to the track length: one sector per cycle.
      {17, 17, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      // 18 sectors and factor 3: three cycles of six, each one place on.
      {18, 3, {0, 6, 12, 1, 7, 13, 2, 8, 14, 3, 9, 15, 4, 10, 16, 5, 11, 17}},
  };
  for (const Case& c : cases) {
    ilvent tab[kRoom];
    mkilv(tab, c.n, c.f);
    EXPECT_EQ(secs(tab, c.n), c.want) << "n=" << c.n << " f=" << c.f;
  }
}

TEST(Mkilv, EverySectorOnceAndFlagsClearedForEveryFactor) {
  for (int n : {17, 18, 12, 32}) {
    for (int16_t f = 1; f <= n; ++f) {
      ilvent tab[kRoom];
      for (ilvent& e : tab) e = {0x80, 0xEE}; // as a marked table leaves it
      mkilv(tab, n, f);
      std::vector<int> seen(n, 0);
      for (int i = 0; i < n; ++i) {
        EXPECT_EQ(tab[i].flag, 0x00) << "n=" << n << " f=" << f << " entry " << i;
        ASSERT_LT(tab[i].sec, n) << "n=" << n << " f=" << f << " entry " << i;
        ++seen[tab[i].sec];
      }
      EXPECT_EQ(seen, std::vector<int>(n, 1)) << "n=" << n << " f=" << f;
    }
  }
}

TEST(Mkilv, FactorsOutsideTheTrackStayInsideTheTable) {
  // The callers keep to 1..n; anything else must still not write past the
  // track or lose a sector.
  for (int16_t f : {0, -1, -16, 18, 34, 100}) {
    ilvent tab[kRoom];
    for (ilvent& e : tab) e = {0x80, 0xEE};
    mkilv(tab, 17, f);
    std::vector<int> seen(17, 0);
    for (int i = 0; i < 17; ++i) {
      ASSERT_LT(tab[i].sec, 17) << "f=" << f;
      ++seen[tab[i].sec];
    }
    EXPECT_EQ(seen, std::vector<int>(17, 1)) << "f=" << f;
    EXPECT_EQ(tab[17].sec, 0xEE) << "f=" << f;
  }
}

TEST(Mkilv, ConsecutiveSectorsLieFactorApart) {
  // What the interleave measurement relies on: with 17 sectors, sector s+1
  // lies f positions after sector s, counting round the track.
  for (int16_t f = 1; f <= 16; ++f) {
    ilvent tab[kRoom];
    mkilv(tab, 17, f);
    int pos[17];
    for (int i = 0; i < 17; ++i) pos[tab[i].sec] = i;
    for (int s = 0; s < 16; ++s) EXPECT_EQ((pos[s + 1] - pos[s] + 17) % 17, f) << "f=" << f << " s=" << s;
  }
}

} // namespace
} // namespace rz
