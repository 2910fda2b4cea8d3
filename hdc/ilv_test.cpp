// The program's table; the order itself is tested in formats/.
#include "hdc/ilv.h"

#include <gtest/gtest.h>

#include <vector>

namespace rz {
namespace {

std::vector<int> secs(const ilvent* tab, int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(tab[i].sec);
  return out;
}

TEST(Mkilv, ProgramTableFollowsMaxsec) {
  HdcState st;
  st.maxsec = 16;
  st.ilvtab[5] = {0x80, 3};
  st.ilvtab[17] = {0x80, 0x42}; // past the track: left alone
  mkilv(st, 7);
  EXPECT_EQ(secs(st.ilvtab, 17), (std::vector<int>{0, 5, 10, 15, 3, 8, 13, 1, 6, 11, 16, 4, 9, 14, 2, 7, 12}));
  EXPECT_EQ(st.ilvtab[5].flag, 0x00);
  EXPECT_EQ(st.ilvtab[17].flag, 0x80);
  EXPECT_EQ(st.ilvtab[17].sec, 0x42);
}

} // namespace
} // namespace rz
