// The keep record both ways, and what is not one: anything the program
// did not write as it stands is none, so that it is never put back.
#include "formats/keep_record.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "platform/le.h"

namespace rz::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Seeds below 256 give different sectors, as 31 is odd: seed 1 starts at byte 31, seed 2 at 62. A
// sector put back in the wrong place therefore fails the comparison.
KeptSector sector_of(int seed) {
  KeptSector s;
  for (size_t i = 0; i < s.size(); ++i) s[i] = uint8_t(seed * 31 + i);
  return s;
}

KeptAlts alts(int n) {
  KeptAlts k;
  k.before = sector_of(1);
  k.after = sector_of(2);
  for (int i = 0; i < n; ++i) {
    // Both 16-bit halves are set, 0x10001 then 0x20002, so a block number cut to 16 bits would not
    // come back equal.
    k.blk.push_back(uint32_t(i + 1) * 0x10001u);
    const KeptSector d = sector_of(10 + i);
    k.data.insert(k.data.end(), d.begin(), d.end());
  }
  return k;
}

KeptTrack track(int n) {
  KeptTrack k;
  // The two bytes differ, so a swapped byte order shows.
  k.cyl = 0x1234;
  k.head = 5;
  k.rec = sector_of(3);
  for (int i = 0; i < n; ++i) {
    // As 7 shares no factor with 17, 17 entries name each sector once: 0, 7, 14, 4 and so on. Only
    // the third entry is flagged. With n = 0 the loop never runs, so nothing is divided by zero.
    k.ilv.push_back({uint8_t(i == 2 ? 0x80 : 0), uint8_t((i * 7) % n)});
    const KeptSector d = sector_of(20 + i);
    k.data.insert(k.data.end(), d.begin(), d.end());
  }
  return k;
}

bool same(const KeptAlts& a, const KeptAlts& b) {
  return a.before == b.before && a.after == b.after && a.blk == b.blk && a.data == b.data;
}
bool same(const KeptTrack& a, const KeptTrack& b) {
  // The entry counts are compared first because the loop below indexes b.ilv by a's size.
  if (a.cyl != b.cyl || a.head != b.head || a.rec != b.rec || a.data != b.data || a.ilv.size() != b.ilv.size())
    return false;
  for (size_t i = 0; i < a.ilv.size(); ++i)
    if (a.ilv[i].flag != b.ilv[i].flag || a.ilv[i].sec != b.ilv[i].sec) return false;
  return true;
}

// Seals b again after a change, as a writer that knew the CRC would.
Bytes resealed(Bytes b) {
  // The CRC is kept at byte 8 and covers byte 12 onward, so b must hold at least 12 bytes. The
  // magic, kind, version and count lie before that range and do not alter it.
  w32l(b.data() + 8, uint32_t(::crc32(::crc32(0, nullptr, 0), b.data() + 12, uInt(b.size() - 12))));
  return b;
}

TEST(KeepRecord, WhatIsKeptComesBackAsItWas) {
  for (int n : {0, 1, 3}) {
    SCOPED_TRACE(n);
    const Bytes b = encode_keep(alts(n));
    // Head, two sectors, then 4 bytes of block number and 512 of data per block: 2584 bytes for n
    // = 3.
    EXPECT_EQ(b.size(), size_t(12 + 1024 + n * 516));
    EXPECT_EQ(std::string(b.begin(), b.begin() + 6), std::string("RZKP\x01\x01", 6));
    EXPECT_EQ(r16l(b.data() + 6), n);
    ASSERT_EQ(keep_kind(b.data(), b.size()), KeepKind::alts);
    KeptAlts back;
    ASSERT_TRUE(decode_keep(b.data(), b.size(), &back));
    EXPECT_TRUE(same(back, alts(n)));
    // An intact record is still refused when asked for as the other kind.
    KeptTrack wrong;
    EXPECT_FALSE(decode_keep(b.data(), b.size(), &wrong));
  }
  for (int n : {0, 1, 17}) {
    SCOPED_TRACE(n);
    const Bytes b = encode_keep(track(n));
    // Each sector adds a 2-byte entry and 512 bytes of data, so 17 sectors make 9266 bytes.
    EXPECT_EQ(b.size(), size_t(12 + 4 + 512 + n * 514));
    EXPECT_EQ(std::string(b.begin(), b.begin() + 6), std::string("RZKP\x02\x01", 6));
    EXPECT_EQ(r16l(b.data() + 12), 0x1234);
    EXPECT_EQ(b[14], 5);
    EXPECT_EQ(b[15], 0);
    ASSERT_EQ(keep_kind(b.data(), b.size()), KeepKind::track);
    KeptTrack back;
    ASSERT_TRUE(decode_keep(b.data(), b.size(), &back));
    EXPECT_TRUE(same(back, track(n)));
    KeptAlts wrong;
    EXPECT_FALSE(decode_keep(b.data(), b.size(), &wrong));
  }
}

TEST(KeepRecord, AnythingElseIsNone) {
  const Bytes a = encode_keep(alts(2)), t = encode_keep(track(17));
  auto changed = [](Bytes b, size_t at, uint8_t v) {
    b[at] = v;
    return b;
  };
  auto cut = [](Bytes b, size_t n) {
    b.resize(n);
    return b;
  };
  // The sealed column separates two refusals: a broken seal or magic, and an intact seal around a
  // head that does not fit. Counting 3 blocks, for instance, calls for 2584 bytes where the record
  // has 2068.
  const struct {
    const char* name;
    Bytes b;
    bool sealed; // still sealed, only not a record of this version and length
  } cases[] = {
      {"empty", {}, false},
      {"the head alone, short", cut(a, 11), false},
      {"another magic", resealed(changed(a, 3, 'Q')), false},
      {"a byte changed under the seal", changed(a, 600, uint8_t(a[600] + 1)), false},
      {"the CRC changed", changed(a, 8, uint8_t(a[8] + 1)), false},
      {"another version", resealed(changed(a, 5, 2)), true},
      {"an unknown kind", resealed(changed(a, 4, 3)), true},
      {"alternates as a track", resealed(changed(a, 4, 2)), true},
      {"a track as alternates", resealed(changed(t, 4, 1)), true},
      {"one block too many counted", resealed(changed(a, 6, 3)), true},
      {"a sector too few", resealed(cut(t, t.size() - 512)), true},
      {"a byte too many", resealed([&] { Bytes b = a; b.push_back(0); return b; }()), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The empty case may pass a null pointer, so the size has to be looked at before any byte.
    EXPECT_EQ(keep_sealed(c.b.data(), c.b.size()), c.sealed);
    EXPECT_EQ(keep_kind(c.b.data(), c.b.size()), KeepKind::none);
    KeptAlts ka;
    KeptTrack kt;
    EXPECT_FALSE(decode_keep(c.b.data(), c.b.size(), &ka));
    EXPECT_FALSE(decode_keep(c.b.data(), c.b.size(), &kt));
  }
}

} // namespace
} // namespace rz::test
