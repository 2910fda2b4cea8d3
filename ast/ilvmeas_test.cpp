// The interleave of tracks whose IDs cannot all be read, and the marking
// built on it, on the emulated controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/ast_rig.h"
#include "ast/mark.h"
#include "platform/portbus.h"

namespace rz::test {
namespace {

int seed(int cyl, int head, int sec) { return cyl * 68 + head * 17 + sec; }

bool has(const std::vector<uint8_t>& v, uint8_t s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// Formats a track as FORMAT does with factor f (the sectors in `flagged`
// carrying the bad flag, as an earlier save leaves them) and gives every
// other sector its own data.
void prepare(AstRig& r, int16_t cyl, uint8_t head, int16_t f, const std::vector<uint8_t>& flagged = {}) {
  mkilv(r.st, f);
  for (uint8_t s : flagged) ilvslot(r.st, s)->flag = 0x80;
  r.at(cyl, head, 0);
  ASSERT_EQ(hdfmttrk(r.st, r.pos.cyl, r.pos.head, r.st.ilvtab), 0);
  for (uint8_t s = 0; s < 17; ++s) {
    if (has(flagged, s)) continue;
    ASSERT_EQ(r.put(cyl, head, s, pattern(seed(cyl, head, s))), 0);
  }
}

// Sits between the program and the emulated controller and makes the
// first scan that would read sector `sec`'s ID fail, as a marginal ID
// that reads only now and then.
class MissBus : public PortBus {
 public:
  MissBus(State& st, uint8_t sec) : st_(st), inner_(*st.bus), sec_(sec) { st.bus = this; }
  ~MissBus() override { st_.bus = &inner_; }

 private:
  uint8_t port_in(uint16_t port) override {
    uint8_t v = inner_.in(port);
    if (port == st_.hperr && failing_) return 0x10; // ID not found
    if (port != st_.hpcsr || (v & 0x80)) return v;
    if (scanning_ && !missed_ && !(v & 0x01) && inner_.in(st_.hpsec) == sec_) missed_ = failing_ = true;
    scanning_ = false;
    return failing_ ? v | 0x01 : v;
  }
  void port_out(uint16_t port, uint8_t v) override {
    if (port == st_.hpcsr) scanning_ = v == 0x40, failing_ = false;
    inner_.out(port, v);
  }

  State& st_;
  PortBus& inner_;
  uint8_t sec_;
  bool scanning_ = false, missed_ = false, failing_ = false;
};

void listtrk(AstRig& r, int16_t cyl, uint8_t head, const std::vector<uint8_t>& secs) {
  std::vector<astent> table;
  for (uint8_t s : secs) table.push_back({cyl, head, s});
  r.list(table);
}

// Marks the track with factor f as the save does, and checks that it kept
// its order, flags exactly the listed sectors and kept the others' data.
void mark_and_check(AstRig& r, int16_t cyl, uint8_t head, int16_t f, const std::vector<uint8_t>& listed) {
  mkilv(r.st, f);
  r.at(cyl, head, 0);
  ASSERT_EQ(marktrk(r.st, r.pos.cyl, r.pos.head), 1) << r.err();
  const Layout l = ilvlayout(f);
  const TrackFormat t = r.track(cyl, head);
  for (int k = 0; k < 17; ++k) {
    EXPECT_EQ(t.ids[k].sec, l[k]) << "slot " << k;
    EXPECT_EQ(t.ids[k].flag, has(listed, l[k]) ? 0x80 : 0x00) << "slot " << k;
  }
  for (uint8_t s = 0; s < 17; ++s) {
    if (has(listed, s)) continue;
    EXPECT_EQ(read_block(r.img, (cyl * 4 + head) * 17 + s), pattern(seed(cyl, head, s))) << "sector " << int(s);
  }
}

TEST(Ilvmeas, NoIdSectorAtEveryPositionWithEveryInterleave) {
  AstRig r;
  r.with_record();
  struct Trk {
    int16_t f, cyl;
    uint8_t head, sec;
  };
  std::vector<Trk> trks;
  for (int16_t f = 1; f <= 16; ++f)
    for (int pos = 0; pos < 17; ++pos) {
      const int t = (f - 1) * 17 + pos;
      trks.push_back({f, int16_t(10 + t / 4), uint8_t(t % 4), ilvlayout(f)[pos]});
    }
  for (const Trk& k : trks) prepare(r, k.cyl, k.head, k.f);
  r.s.close();
  for (const Trk& k : trks) add_defect(r.img, k.cyl, k.head, k.sec, DefectKind::no_id);
  r.s.wire();

  for (const Trk& k : trks) {
    SCOPED_TRACE("interleave " + std::to_string(k.f) + ", no ID for sector " + std::to_string(k.sec));
    listtrk(r, k.cyl, k.head, {k.sec});
    const Layout l = ilvlayout(k.f);
    for (int slot = 0; slot < 17; ++slot) {
      r.heads_at(k.cyl, k.head, l, slot);
      EXPECT_EQ(ilvmeas(r.st, r.pos), k.f) << "heads before slot " << slot;
    }
    mark_and_check(r, k.cyl, k.head, k.f, {k.sec});
  }
}

TEST(Ilvmeas, SeveralNoIdSectors) {
  struct Case {
    int16_t f;
    std::vector<int> slots; // the slots whose IDs cannot be read
  };
  const Case cases[] = {
      {16, {0, 1}}, {16, {16, 0}}, {15, {2, 9}}, {14, {4, 5, 6}}, {13, {0, 8, 16}}, {7, {3, 4}}, {1, {5, 11, 12}},
  };
  AstRig r;
  r.with_record();
  int16_t cyl = 20;
  for (const Case& c : cases) {
    const Layout l = ilvlayout(c.f);
    std::vector<uint8_t> secs;
    for (int k : c.slots) secs.push_back(l[k]);
    std::sort(secs.begin(), secs.end());
    SCOPED_TRACE("interleave " + std::to_string(c.f) + ", " + std::to_string(secs.size()) + " IDs lost");
    prepare(r, cyl, 1, c.f);
    for (uint8_t s : secs) r.defect(cyl, 1, s, DefectKind::no_id);
    listtrk(r, cyl, 1, secs);
    r.heads_at(cyl, 1, l, c.slots[0]);
    EXPECT_EQ(ilvmeas(r.st, r.pos), c.f);
    mark_and_check(r, cyl, 1, c.f, secs);
    ++cyl;
  }
}

TEST(Ilvmeas, FewOrNoReadableIds) {
  struct Case {
    const char* name;
    bool formatted;
    std::vector<int> readable; // slots of a track of interleave 3 whose IDs read
    int16_t want;
  };
  constexpr int16_t kSkew = 11; // not the track's interleave
  const Case cases[] = {
      {"two IDs fix the factor", true, {0, 1}, 3},
      {"two IDs far apart", true, {4, 13}, 3},
      // One ID fits every factor: the one FORMAT lays down is taken.
      {"one ID", true, {9}, kSkew},
      {"no ID", true, {}, kSkew},
      {"unformatted", false, {}, kSkew},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AstRig r(2); // room in the table for a whole track
    r.with_record();
    r.st.skew = kSkew;
    const Layout l = ilvlayout(3);
    if (c.formatted) r.format(30, 2, l);
    std::vector<uint8_t> lost;
    for (int k = 0; k < 17; ++k)
      if (std::find(c.readable.begin(), c.readable.end(), k) == c.readable.end()) lost.push_back(l[k]);
    if (c.formatted)
      for (uint8_t s : lost) r.defect(30, 2, s, DefectKind::no_id);
    std::sort(lost.begin(), lost.end());
    listtrk(r, 30, 2, lost);
    std::vector<uint8_t> buf;
    r.get(30, 2, 0, &buf); // brings the heads to the cylinder
    EXPECT_EQ(ilvmeas(r.st, r.pos), c.want);
  }
}

TEST(Ilvmeas, AnIdMissedInOneTurnIsReadInTheOther) {
  // Of a track of interleave 5 only slots 2 and 11 have IDs, and the first
  // pass of slot 11 fails: alone, slot 2 would fit every factor.
  AstRig r;
  r.with_record();
  r.st.skew = 9;
  const Layout l = ilvlayout(5);
  r.format(30, 2, l);
  std::vector<uint8_t> lost;
  for (int k = 0; k < 17; ++k)
    if (k != 2 && k != 11) lost.push_back(l[k]);
  for (uint8_t s : lost) r.defect(30, 2, s, DefectKind::no_id);
  std::sort(lost.begin(), lost.end());
  listtrk(r, 30, 2, lost);
  std::vector<uint8_t> buf;
  r.get(30, 2, l[2], &buf);
  MissBus bus(r.st, l[11]);
  EXPECT_EQ(ilvmeas(r.st, r.pos), 5);
}

TEST(Ilvmeas, ListedSectorsStillShowTheirIds) {
  struct Case {
    const char* name;
    Layout layout;
    std::vector<uint8_t> listed;
    int16_t want;
  };
  const std::vector<uint8_t> odd{1, 3, 5, 7, 9, 11, 13, 15}, even{0, 2, 4, 6, 8, 10, 12, 14, 16};
  const Case cases[] = {
      {"odd sectors on 16", ilvlayout(16), odd, 16},
      {"even sectors on 13", ilvlayout(13), even, 13},
      {"odd sectors on 2", ilvlayout(2), odd, 2},
      // In no single step, only the distances of unlisted pairs could tell.
      {"odd sectors, no single step", {0, 8, 16, 3, 11, 6, 14, 1, 9, 4, 12, 13, 7, 2, 10, 15, 5}, odd, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AstRig r;
    r.with_record();
    r.format(40, 0, c.layout);
    for (uint8_t s = 0; s < 17; ++s) ASSERT_EQ(r.put(40, 0, s, pattern(seed(40, 0, s))), 0);
    for (uint8_t s : c.listed) r.defect(40, 0, s, DefectKind::uncorrectable);
    listtrk(r, 40, 0, c.listed);
    r.heads_at(40, 0, c.layout, 5);
    EXPECT_EQ(ilvmeas(r.st, r.pos), c.want);
    if (c.want > 0) mark_and_check(r, 40, 0, c.want, c.listed);
  }
}

TEST(Ilvmeas, BadFlaggedIdsCount) {
  struct Case {
    int16_t f;
    std::vector<uint8_t> flagged; // listed and marked by an earlier save
    int noid_slot;                // a newly listed sector without ID, or -1
  };
  const Case cases[] = {
      {7, {4}, -1}, {16, {2, 3}, -1}, {16, {9}, 10}, {14, {0}, 1}, {15, {6, 12}, 0},
  };
  AstRig r;
  r.with_record();
  int16_t cyl = 50;
  for (const Case& c : cases) {
    SCOPED_TRACE("interleave " + std::to_string(c.f) + ", slot without ID " + std::to_string(c.noid_slot));
    const Layout l = ilvlayout(c.f);
    prepare(r, cyl, 3, c.f, c.flagged);
    std::vector<uint8_t> listed = c.flagged;
    if (c.noid_slot >= 0) {
      r.defect(cyl, 3, l[c.noid_slot], DefectKind::no_id);
      listed.push_back(l[c.noid_slot]);
    }
    std::sort(listed.begin(), listed.end());
    listtrk(r, cyl, 3, listed);
    r.heads_at(cyl, 3, l, 8);
    EXPECT_EQ(ilvmeas(r.st, r.pos), c.f);
    mark_and_check(r, cyl, 3, c.f, listed);
    ++cyl;
  }
}

} // namespace
} // namespace rz::test
