// The interleave table: the order in which the format command lays the
// sector IDs around a track.
#include "formats/interleave.h"

#include <numeric>

namespace rz {

void mkilv(ilvent* tab, int n, int16_t f) {
  if (n <= 0) return;
  // Keep the stepping inside the track whatever the caller passes; the
  // callers keep to 1..n.
  int step = f % n;
  if (step <= 0) step += n;
  // With a factor sharing a divisor g with n the stepping comes back to
  // its start after n / g sectors; the next cycle starts one place on.
  const int cycle = n / std::gcd(n, step);
  int p = 0, start = 0, left = cycle;
  for (int s = 0; s < n; ++s) {
    tab[p].flag = 0x00;
    tab[p].sec = static_cast<uint8_t>(s);
    p += step;
    if (p >= n) p -= n;
    if (--left == 0) {
      p = ++start;
      left = cycle;
    }
  }
}

} // namespace rz
