// Putting back a track kept beside the disk by an interrupted marking:
// only what the interruption left undone, and only on the disk and table
// the copy belongs to.
#include "ast/keep.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/ast_rig.h"
#include "ast/astrec.h"
#include "hdc/regs.h"
#include "emu/disk_image.h"
#include "platform/file_io.h"
#include "emu/kept_slots.h"
#include "platform/le.h"

namespace rz::test {
namespace {

using Bytes = std::vector<uint8_t>;

int seed(int sec) { return 200 + sec; }

// Changes the copy kept in the image's track file.
void rekeep(const std::string& img, const std::function<void(Bytes&)>& change) {
  std::string bad;
  const int fd = open_regular(posix_io(), track_path(img), O_RDWR, &bad);
  ASSERT_GE(fd, 0) << bad;
  uint8_t head[16];
  ASSERT_EQ(read_all(posix_io(), fd, head, sizeof head, 0), 0);
  const Geometry g{r16l(head + 6), r16l(head + 8)};
  Bytes k;
  int err = 0;
  ASSERT_EQ(kept_get(posix_io(), fd, g, &k, &err), 1);
  change(k);
  EXPECT_EQ(kept_put(posix_io(), fd, g, k), 0);
  posix_io().close(fd);
}

TEST(Keeptrk, ANextStartPutsBackOnlyWhatTheInterruptionLeftUndone) {
  struct Case {
    const char* name;
    std::function<void(AstRig&)> after; // what happened to the disk after the copy was kept
    std::string err;
    bool formatted;     // the put-back formatted the track again
    int newer = -1;     // a sector written since, which keeps its data
  };
  const Layout l = ilvlayout(7);
  const std::string back = "Put back cylinder 20, head 1 of unit 0, left by a bad block marking that was interrupted or failed\n";
  const Case cases[] = {
      {"stopped before the format, or after the write-back", [](AstRig&) {}, "", false},
      {"stopped after the format", [&](AstRig& r) { r.format(20, 1, l); }, back, false},
      {"stopped in the write-back",
       [&](AstRig& r) {
         r.format(20, 1, l);
         for (uint8_t s = 0; s < 9; ++s) {
           if (s == 3) continue;
           ASSERT_EQ(r.put(20, 1, s, pattern(seed(s))), 0);
         }
       },
       back, false},
      {"stopped inside a sector's write-back (its first half written)",
       [&](AstRig& r) {
         r.format(20, 1, l);
         Bytes half(512, 0xE5);
         const Bytes d = pattern(seed(6));
         std::copy(d.begin(), d.begin() + 256, half.begin());
         ASSERT_EQ(r.put(20, 1, 6, half), 0);
       },
       back, false},
      {"a sector written since by another tool",
       [&](AstRig& r) {
         r.format(20, 1, l);
         ASSERT_EQ(r.put(20, 1, 5, pattern(99)), 0);
       },
       back, false, 5},
      {"the track's IDs gone (a format cut short)",
       [](AstRig& r) {
         r.s.close();
         std::string error;
         auto img = DiskImage::open(r.img, DiskImage::Access::read_write, posix_io(), &error);
         ASSERT_TRUE(img) << error;
         ASSERT_EQ(img->format_track(20, 1, TrackFormat{}), 0);
         img.reset();
         r.s.wire();
       },
       back, true},
      {"block 0 holds another table since",
       [](AstRig& r) {
         r.list({{20, 1, 3}, {25, 0, 1}});
         ASSERT_EQ(astwrite(r.st), 1);
       },
       "Set aside the copy kept beside the disk of unit 0 as IMG.keep-set-aside: block 0 holds another table\n",
       false},
      {"its copy of block 0 all zeros, as an earlier version kept it when block 0 did not read",
       [&](AstRig& r) {
         rekeep(r.img, [](Bytes& k) {
           std::fill(k.begin() + 16, k.begin() + 16 + 512, 0);
           w32l(k.data() + 8, uint32_t(::crc32(::crc32(0, nullptr, 0), k.data() + 12, uInt(k.size() - 12))));
         });
         r.format(20, 1, l); // the format done, the write-back not
       },
       "Set aside the copy kept beside the disk of unit 0 as IMG.keep-set-aside: it names no table of this "
       "program\n",
       false, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AstRig r;
    r.with_record();
    r.format(0, 0);
    r.format(20, 1, l);
    for (uint8_t s = 0; s < 17; ++s) ASSERT_EQ(r.put(20, 1, s, pattern(seed(s))), 0);
    r.list({{20, 1, 3}});
    ASSERT_EQ(astwrite(r.st), 1);
    // The marking's state when it keeps the track: the image in secbuf,
    // the new format in ilvtab.
    for (uint8_t s = 0; s < 17; ++s) {
      Bytes d = pattern(seed(s));
      std::copy(d.begin(), d.end(), r.st.secbuf.begin() + s * 512);
    }
    for (int k = 0; k < 17; ++k) r.st.ilvtab[k] = {uint8_t(l[k] == 3 ? kIdBadBlock : kIdGood), l[k]};
    r.at(20, 1, 0);
    ASSERT_EQ(keeptrk(r.st, r.pos.cyl, r.pos.head, r.st.ilvtab), 1);
    ASSERT_TRUE(kept_copy(r.img));
    c.after(r);
    r.err();
    {
      r.s.close();
      r.s.wire();
      r.st.restored[0] = 0;
      FaultBus bus(r.st);
      astread(r.st);
      EXPECT_EQ(bus.formats.empty(), !c.formatted);
    }
    EXPECT_EQ(r.err(), std::regex_replace(c.err, std::regex("IMG"), r.img));
    EXPECT_FALSE(kept_copy(r.img));
    // Set aside: the track as the interruption left it, nothing applied.
    if (c.err.find("Set aside") != std::string::npos) {
      EXPECT_TRUE(std::filesystem::exists(r.img + ".keep-set-aside"));
    }
    for (uint8_t s = 0; s < 17; ++s) {
      if (s == 3) continue;
      Bytes got;
      EXPECT_EQ(r.get(20, 1, s, &got), 0) << int(s);
      EXPECT_EQ(got, c.newer == -2 ? Bytes(512, 0xE5) : pattern(s == c.newer ? 99 : seed(s))) << int(s);
    }
  }
}

TEST(Keeptrk, ACopyThatIsNotATrackOfThisDriveIsRefused) {
  AstRig r;
  r.with_record();
  r.format(0, 0);
  r.format(20, 1);
  r.list({{20, 1, 3}});
  ASSERT_EQ(astwrite(r.st), 1);
  const Layout l = ilvlayout(7);
  for (int k = 0; k < 17; ++k) r.st.ilvtab[k] = {kIdGood, l[k]};
  r.st.ilvtab[4].sec = r.st.ilvtab[5].sec; // one sector named twice
  r.at(20, 1, 0);
  ASSERT_EQ(keeptrk(r.st, r.pos.cyl, r.pos.head, r.st.ilvtab), 1);
  r.err();
  EXPECT_EQ(r.restart(), 1) << "the table in block 0 still holds";
  EXPECT_EQ(r.err(), "Set aside the copy kept beside the disk of unit 0 as " + r.img +
                         ".keep-set-aside: not a track of this drive\n");
  EXPECT_FALSE(kept_copy(r.img));
  EXPECT_TRUE(std::filesystem::exists(r.img + ".keep-set-aside")) << "kept for whoever can make sense of it";
}

} // namespace
} // namespace rz::test
