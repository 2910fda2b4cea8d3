// A kept copy's slot both ways, and what does not hold one.
#include "formats/kept_slot.h"

#include <gtest/gtest.h>

#include <vector>

#include "formats/track_record.h"
#include "platform/le.h"

namespace rz::test {
namespace {

using Bytes = std::vector<uint8_t>;

// The slot's kKeptSlotBytes as read from the file: the encoding, zeros after.
Bytes in_slot(const Bytes& encoded) {
  // Starts as 65536 zeros. The longest copy, 65520 bytes behind a 16-byte head, fills it exactly.
  Bytes b(static_cast<size_t>(kKeptSlotBytes));
  std::copy(encoded.begin(), encoded.end(), b.begin());
  return b;
}

TEST(KeptSlot, ACopyComesBackWithItsGeneration) {
  const struct {
    // The cases take in an empty copy, the highest generation and a copy that leaves no room in
    // its slot.
    uint32_t gen;
    size_t n;
  } cases[] = {{1, 0}, {2, 1}, {0xFFFFFFFFu, 600}, {7, kKeptMaxCopy}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    KeptSlot s{c.gen, Bytes(c.n)};
    // The generation shifts the pattern, so the copies differ between cases as well as from byte
    // to byte.
    for (size_t i = 0; i < c.n; ++i) s.copy[i] = uint8_t(i * 7 + c.gen);
    const Bytes b = encode_kept_slot(s);
    ASSERT_EQ(b.size(), kKeptSlotHead + c.n);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RZKS");
    EXPECT_EQ(r32l(b.data() + 4), c.gen);
    EXPECT_EQ(r32l(b.data() + 8), c.n);
    KeptSlot back;
    // Decoding gets the whole slot, as it would from the file, and must find the copy's end from
    // the stored length alone.
    ASSERT_TRUE(decode_kept_slot(in_slot(b).data(), &back));
    EXPECT_EQ(back.gen, c.gen);
    EXPECT_EQ(back.copy, s.copy);
  }
}

TEST(KeptSlot, ASlotWithoutASealedCopyHoldsNothing) {
  const Bytes b = in_slot(encode_kept_slot({3, Bytes(40, 0x5A)}));
  auto changed = [&](size_t at, uint8_t v) {
    Bytes c = b;
    c[at] = v;
    return c;
  };
  // One byte over the limit, 65521, has to be turned down by the length check, before a CRC is
  // taken over bytes beyond the slot.
  Bytes too_long = b;
  w32l(too_long.data() + 8, uint32_t(kKeptMaxCopy + 1));
  const struct {
    const char* name;
    Bytes b;
  } cases[] = {
      {"zeros", Bytes(size_t(kKeptSlotBytes))},
      {"another magic", changed(3, 'P')},
      {"another generation", changed(4, 4)},
      {"another length", changed(8, 41)},
      {"a byte of the copy", changed(kKeptSlotHead + 39, 0x5B)},
      {"the CRC", changed(12, uint8_t(b[12] + 1))},
      {"a length past the slot", too_long},
  };
  for (const auto& c : cases) {
    // Filled beforehand with values no case encodes, so that a refused slot can be seen to leave
    // the generation alone.
    KeptSlot s{9, Bytes{1, 2}};
    EXPECT_FALSE(decode_kept_slot(c.b.data(), &s)) << c.name;
    EXPECT_EQ(s.gen, 9u) << c.name << ": changed all the same";
  }
}

TEST(KeptSlot, TheSlotsFollowTheTrackRecordsAndGenerationsCountRound) {
  const struct {
    Geometry g;
    int64_t area;
  } cases[] = {{{1, 2}, 4096}, {{20, 4}, 4096}, {{615, 4}, 102400}, {{1024, 16}, 659456}};
  // For 615 cylinders and 4 heads the records end at 16 + 40 * 2460 = 98416, which rounds up to 25
  // * 4096 = 102400.
  for (const auto& c : cases) {
    EXPECT_GE(kept_area(c.g), track_file_size(c.g));
    EXPECT_EQ(kept_area(c.g), c.area) << c.g.cylinders << "x" << c.g.heads;
    EXPECT_EQ(kept_file_size(c.g), c.area + 2 * kKeptSlotBytes);
  }
  EXPECT_TRUE(kept_later(2, 1));
  EXPECT_FALSE(kept_later(1, 2));
  // The unsigned difference wraps: 0 - 0xFFFFFFFF is 1, so 0 counts as later, while the reverse
  // gives 0xFFFFFFFF and does not.
  EXPECT_TRUE(kept_later(0, 0xFFFFFFFFu));
  EXPECT_FALSE(kept_later(0xFFFFFFFFu, 0));
}

} // namespace
} // namespace rz::test
