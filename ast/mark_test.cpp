#include "ast/mark.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ast_rig.h"
#include "platform/portbus.h"

namespace rz::test {
namespace {

const char* const kMarking = "Marking sectors found in AST\n";
const char* const kMarkAgain = "\aCan't mark bad blocks. Try again (YES/NO) [NO]: ";
const char* const kWriteAgain = "\aCan't write AST.  Try again (YES/NO) [NO]: ";

int seed(int cyl, int head, int sec) { return cyl * 68 + head * 17 + sec; }

// Formats a track and gives every sector its own data.
void filltrk(AstRig& r, int16_t cyl, uint8_t head, const Layout& l) {
  r.format(cyl, head, l);
  for (uint8_t s = 0; s < 17; ++s) ASSERT_EQ(r.put(cyl, head, s, pattern(seed(cyl, head, s))), 0);
}

// The track holds its interleave, flags exactly the listed sectors, and
// every sector that is not listed still holds its data.
void expect_marked(AstRig& r, int16_t cyl, uint8_t head, const Layout& l, const std::vector<uint8_t>& listed) {
  SCOPED_TRACE("track " + std::to_string(cyl) + "," + std::to_string(head));
  TrackFormat t = r.track(cyl, head);
  for (int k = 0; k < 17; ++k) {
    EXPECT_EQ(t.ids[k].sec, l[k]) << "slot " << k;
    bool bad = std::find(listed.begin(), listed.end(), l[k]) != listed.end();
    EXPECT_EQ(t.ids[k].flag, bad ? 0x80 : 0x00) << "sector " << int(l[k]);
  }
  for (uint8_t s = 0; s < 17; ++s) {
    if (std::find(listed.begin(), listed.end(), s) != listed.end()) continue;
    EXPECT_EQ(read_block(r.img, (cyl * 4 + head) * 17 + s), pattern(seed(cyl, head, s))) << "sector " << int(s);
  }
}

// Nothing of the track changed: same IDs, none flagged, data in place.
void expect_untouched(AstRig& r, int16_t cyl, uint8_t head, const Layout& l) { expect_marked(r, cyl, head, l, {}); }

TEST(Ilvmeas, EveryInterleaveFromEveryHeadPosition) {
  AstRig r;
  r.with_record();
  for (int16_t f = 1; f <= 16; ++f) {
    Layout l = ilvlayout(f);
    r.format(50, 2, l);
    for (int slot = 0; slot < 17; ++slot) {
      r.heads_at(50, 2, l, slot);
      EXPECT_EQ(ilvmeas(r.st, r.pos), f) << "interleave " << f << ", heads before slot " << slot;
    }
  }
}

TEST(Ilvmeas, ReadingsAndSkippedPairs) {
  struct Case {
    const char* name;
    Layout layout;
    std::vector<uint8_t> listed;
    int16_t want;
  };
  const Case cases[] = {
      // Accepted readings 7, 6, 7, 7, 7 (sector 4 listed): the 6 breaks the
      // run, the skipped pairs do not. The pairs after them read 2, 2, 2.
      {"7 6 7 7 7", {0, 10, 13, 3, 12, 6, 15, 1, 11, 14, 4, 16, 7, 2, 8, 5, 9}, {4}, 7},
      // Pairs (2,3) to (5,6) read 2 and (6,7) on 7: the listed sector 5
      // removes two of the 2s.
      {"listed 5 skips two pairs", {0, 1, 7, 12, 2, 10, 3, 14, 4, 8, 5, 16, 6, 13, 11, 15, 9}, {5}, 7},
      {"listed 5 on interleave 7", ilvlayout(7), {5}, 7},
      // 7, 6, 7, 6, ... and then 1, 12, 9, 4: never three alike in a row.
      {"no run", {0, 8, 16, 3, 11, 6, 14, 1, 9, 4, 12, 13, 7, 2, 10, 15, 5}, {}, -1},
      // No pair is left, but the listed sectors' IDs still read.
      {"every pair listed", ilvlayout(7), {1, 3, 5, 7, 9, 11, 13, 15}, 7},
  };
  for (const Case& c : cases) {
    AstRig r;
    r.with_record();
    r.format(60, 1, c.layout);
    std::vector<astent> table;
    for (uint8_t s : c.listed) table.push_back({60, 1, s});
    r.list(table);
    for (int slot = 0; slot < 17; ++slot) {
      r.heads_at(60, 1, c.layout, slot);
      r.at(60, 1, 0);
      EXPECT_EQ(ilvmeas(r.st, r.pos), c.want) << c.name << ", heads before slot " << slot;
    }
  }
}

TEST(Ilvmeas, FailedReadingsNeitherCountNorBreakARun) {
  // Sector 0's ID cannot be read: every scan that runs over it fails.
  AstRig r;
  r.with_record();
  r.defect(70, 0, 0, DefectKind::no_id);
  Layout l = ilvlayout(6);
  r.format(70, 0, l);
  r.list({{70, 0, 0}});
  for (int slot = 0; slot < 17; ++slot) {
    if (l[(slot + 16) % 17] == 0) continue; // the heads cannot be put there by reading sector 0
    r.heads_at(70, 0, l, slot);
    r.at(70, 0, 0);
    EXPECT_EQ(ilvmeas(r.st, r.pos), 6) << "heads before slot " << slot;
  }
}

TEST(Ilvslot, FindsTheEntryOfTheSector) {
  State st;
  mkilv(st, 7);
  for (uint8_t s = 0; s <= 16; ++s) {
    ilvent* e = ilvslot(st, s);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->sec, s);
  }
  EXPECT_EQ(ilvslot(st, 17), nullptr);
}

TEST(Marktrk, FlagsListedSectorsAndKeepsTheData) {
  AstRig r;
  r.with_record();
  const Layout l = ilvlayout(7);
  filltrk(r, 40, 3, l);
  r.defect(40, 3, 2, DefectKind::uncorrectable); // listed, unreadable
  r.defect(40, 3, 6, DefectKind::correctable);   // not listed: its data comes through
  r.list({{40, 3, 2}, {40, 3, 11}});
  r.at(40, 3, 0);
  mkilv(r.st, 7);
  EXPECT_EQ(marktrk(r.st, r.pos.cyl, r.pos.head), 1);
  EXPECT_EQ(r.err(), "");
  for (int k = 0; k < 17; ++k) EXPECT_EQ(r.st.ilvtab[k].flag, l[k] == 2 || l[k] == 11 ? 0x80 : 0x00);
  std::vector<uint8_t> data;
  EXPECT_EQ(r.get(40, 3, 6, &data), 7);
  EXPECT_EQ(data, pattern(seed(40, 3, 6)));
  EXPECT_EQ(r.get(40, 3, 11, &data), 13); // "Bad block detect"
  EXPECT_EQ(r.get(40, 3, 2, &data), 13);
  expect_marked(r, 40, 3, l, {2, 11});
}

TEST(Markbad, ThreeTracksInTableOrderEachWithItsOwnInterleave) {
  AstRig r;
  r.with_record();
  const Layout l3 = ilvlayout(3), l16 = ilvlayout(16), l7 = ilvlayout(7);
  filltrk(r, 7, 2, l3);
  filltrk(r, 12, 0, l16);
  filltrk(r, 20, 1, l7);
  r.format(100, 0, ilvlayout(2));
  r.list({{7, 2, 0}, {7, 2, 16}, {12, 0, 5}, {20, 1, 9}});
  // The heads stand on another cylinder, formatted with another factor.
  std::vector<uint8_t> buf;
  r.get(100, 0, 4, &buf);
  FaultBus bus(r.st);
  EXPECT_EQ(markbad(r.st), 1);
  EXPECT_EQ(bus.formats, (std::vector<Track>{{7, 2}, {12, 0}, {20, 1}}));
  EXPECT_EQ(r.err(), "");
  expect_marked(r, 7, 2, l3, {0, 16});
  expect_marked(r, 12, 0, l16, {5});
  expect_marked(r, 20, 1, l7, {9});
}

TEST(Markbad, UncorrectableSectorStopsBeforeTheTrackChanges) {
  AstRig r(1, "NO\n");
  r.with_record();
  const Layout l = ilvlayout(7);
  filltrk(r, 0, 0, l);
  filltrk(r, 20, 1, l);
  filltrk(r, 30, 2, l);
  filltrk(r, 40, 3, l);
  r.defect(30, 2, 12, DefectKind::uncorrectable);
  r.list({{20, 1, 3}, {30, 2, 4}, {40, 3, 5}});
  r.st.astdirty = 1;
  FaultBus bus(r.st);
  // The record went first: giving up costs only the flags of the tracks
  // not yet marked.
  EXPECT_EQ(astsave(r.st), 1);
  EXPECT_EQ(bus.formats, (std::vector<Track>{{20, 1}}));
  EXPECT_EQ(r.out(), std::string(kMarking) + kMarkAgain);
  EXPECT_EQ(r.err().rfind("\aUncorrectable data error\n", 0), 0u);
  EXPECT_EQ(r.st.astdirty, 1) << "the tracks not marked are due at the next save";
  EXPECT_EQ(read_block(r.img, 0)[51], 3);
  expect_marked(r, 20, 1, l, {3});
  TrackFormat t = r.track(30, 2);
  for (int k = 0; k < 17; ++k) EXPECT_EQ(t.ids[k], (SectorId{0, l[k]}));
  for (uint8_t s = 0; s < 17; ++s) {
    if (s == 12) continue;
    EXPECT_EQ(read_block(r.img, (30 * 4 + 2) * 17 + s), pattern(seed(30, 2, s))) << int(s);
  }
  expect_untouched(r, 40, 3, l);
}

// Every sector of the track listed: no pair is left to measure, and the
// track gets the interleave FORMAT lays down, every ID flagged.
TEST(Markbad, AWholeListedTrackGetsTheFormatsInterleave) {
  AstRig r(2); // room in the table for 17 entries
  r.with_record();
  filltrk(r, 25, 1, ilvlayout(3));
  std::vector<astent> all;
  for (uint8_t s = 0; s < 17; ++s) all.push_back({25, 1, s});
  r.list(all);
  EXPECT_EQ(markbad(r.st), 1);
  EXPECT_EQ(r.err(), "");
  TrackFormat t = r.track(25, 1);
  const Layout l = ilvlayout(r.st.skew);
  for (int k = 0; k < 17; ++k) EXPECT_EQ(t.ids[k], (SectorId{0x80, l[k]})) << "slot " << k;
}

TEST(Markbad, NoInterleaveToBeFound) {
  AstRig r(1, "\n");
  r.with_record();
  const Layout l{0, 8, 16, 3, 11, 6, 14, 1, 9, 4, 12, 13, 7, 2, 10, 15, 5};
  r.format(0, 0);
  filltrk(r, 25, 1, l);
  r.list({{25, 1, 16}});
  r.st.astdirty = 1;
  EXPECT_EQ(astsave(r.st), 1); // the table is saved all the same
  EXPECT_EQ(r.out(), std::string(kMarking) + kMarkAgain);
  EXPECT_EQ(r.err(), "\aCan't calculate skew\n");
  EXPECT_EQ(read_block(r.img, 0)[51], 1);
  expect_untouched(r, 25, 1, l);
}

// Formats a track with interleave 7, the listed sectors flagged as a
// marking leaves them.
void flagtrk(AstRig& r, int16_t cyl, uint8_t head, const std::vector<uint8_t>& flagged) {
  const Layout l = ilvlayout(7);
  for (int k = 0; k < 17; ++k) {
    const bool bad = std::find(flagged.begin(), flagged.end(), l[k]) != flagged.end();
    r.st.ilvtab[k] = {uint8_t(bad ? 0x80 : 0x00), l[k]};
  }
  r.at(cyl, head, 0);
  ASSERT_EQ(hdfmttrk(r.st, r.pos.cyl, r.pos.head, r.st.ilvtab), 0);
}

// What the controller tells of a listed sector's flag: "Bad block detect"
// for a flagged ID; a read that reaches the data (whatever becomes of it)
// for an ID without the flag; nothing when the ID is not found.
TEST(Markdue, ALookAtEachListedSectorsId) {
  struct Case {
    const char* name;
    std::function<void(AstRig&)> disk;
    std::vector<astent> table;
    int due;
  };
  const astent a{20, 1, 3}, b{30, 2, 8};
  const auto flagged = [&](AstRig& r) { flagtrk(r, 20, 1, {3}), flagtrk(r, 30, 2, {8}); };
  const Case cases[] = {
      {"every ID flagged", flagged, {a, b}, 0},
      {"the second not flagged", [&](AstRig& r) { flagtrk(r, 20, 1, {3}), flagtrk(r, 30, 2, {}); }, {a, b}, 1},
      {"not flagged, unreadable",
       [&](AstRig& r) { flagtrk(r, 20, 1, {}), r.defect(20, 1, 3, DefectKind::uncorrectable); }, {a}, 1},
      {"not flagged, corrected", [&](AstRig& r) { flagtrk(r, 20, 1, {}), r.defect(20, 1, 3, DefectKind::correctable); },
       {a}, 1},
      {"not flagged, no data mark", [&](AstRig& r) { flagtrk(r, 20, 1, {}), r.defect(20, 1, 3, DefectKind::no_dam); },
       {a}, 1},
      // A marking could not do better: nothing is due.
      {"its ID not found", [&](AstRig& r) { flagtrk(r, 20, 1, {}), r.defect(20, 1, 3, DefectKind::no_id); }, {a}, 0},
      {"its track unformatted", [](AstRig&) {}, {a}, 0},
      {"an empty table", flagged, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AstRig r;
    c.disk(r);
    r.list(c.table);
    EXPECT_EQ(markdue(r.st), c.due);
    EXPECT_EQ(r.out() + r.err(), "");
  }
}

// The tracks that a given-up marking left without their flags are marked
// at the next save of the session, or at the first save of the next
// session, which finds them when it reads the table; once all are
// marked, a later session has nothing to mark.
TEST(Astsave, TracksLeftUnmarkedAreMarkedAtTheNextSave) {
  for (bool next_session : {false, true}) {
    SCOPED_TRACE(next_session ? "next session" : "same session");
    AstRig r(1, "NO\n");
    r.with_record();
    const Layout l = ilvlayout(7);
    filltrk(r, 20, 1, l);
    filltrk(r, 30, 2, l);
    filltrk(r, 40, 3, l);
    r.defect(30, 2, 12, DefectKind::uncorrectable); // not listed: (30,2) cannot be marked
    r.list({{20, 1, 3}, {30, 2, 4}, {40, 3, 5}});
    r.st.astdirty = 1;
    EXPECT_EQ(astsave(r.st), 1);
    EXPECT_EQ(r.out(), std::string(kMarking) + kMarkAgain);
    r.err();
    r.defect(30, 2, 12, DefectKind::none);
    if (next_session) {
      ASSERT_EQ(r.restart(), 1);
      EXPECT_EQ(r.st.astdirty, 1);
    }
    {
      FaultBus bus(r.st);
      EXPECT_EQ(astsave(r.st), 1);
      EXPECT_EQ(bus.formats, (std::vector<Track>{{20, 1}, {30, 2}, {40, 3}}));
    }
    EXPECT_EQ(r.out(), kMarking);
    EXPECT_EQ(r.err(), "");
    expect_marked(r, 20, 1, l, {3});
    expect_marked(r, 30, 2, l, {4});
    expect_marked(r, 40, 3, l, {5});

    ASSERT_EQ(r.restart(), 1);
    EXPECT_EQ(r.st.astdirty, 0);
    EXPECT_EQ(astsave(r.st), 1);
    EXPECT_EQ(r.out(), "");
  }
}

// A table read from disk need not be sorted: each track is marked once,
// with every entry of it wherever it stands, and a sector listed twice
// counts once (nine sectors each twice leave pairs to measure).
TEST(Markbad, ATableOutOfOrderMarksEachTrackOnce) {
  AstRig r(2);
  r.with_record();
  const Layout l3 = ilvlayout(3), l7 = ilvlayout(7);
  filltrk(r, 20, 1, l7);
  filltrk(r, 12, 0, l3);
  std::vector<astent> table{{20, 1, 9}, {12, 0, 5}};
  std::vector<uint8_t> on12;
  for (uint8_t s = 0; s < 9; ++s) {
    table.push_back({12, 0, s});
    table.push_back({12, 0, s});
    on12.push_back(s);
  }
  table.push_back({20, 1, 3});
  r.list(table);
  FaultBus bus(r.st);
  EXPECT_EQ(markbad(r.st), 1);
  EXPECT_EQ(bus.formats, (std::vector<Track>{{20, 1}, {12, 0}}));
  EXPECT_EQ(r.err(), "");
  expect_marked(r, 20, 1, l7, {3, 9});
  expect_marked(r, 12, 0, l3, on12);
}

TEST(Astsave, MarksOnlyWhenDirtyAndNotEmpty) {
  struct Case {
    const char* name;
    uint16_t dirty;
    std::vector<astent> table;
    std::string out;
    std::vector<Track> formats;
  };
  const Case cases[] = {
      {"clean", 0, {{20, 1, 3}}, "", {}},
      {"dirty but empty", 1, {}, "", {}},
      {"dirty", 1, {{20, 1, 3}}, kMarking, {{20, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AstRig r;
    r.with_record();
    r.format(0, 0);
    filltrk(r, 20, 1, ilvlayout(7));
    r.list(c.table);
    r.st.astdirty = c.dirty;
    FaultBus bus(r.st);
    EXPECT_EQ(astsave(r.st), 1);
    EXPECT_EQ(r.out(), c.out);
    EXPECT_EQ(r.err(), "");
    EXPECT_EQ(bus.formats, c.formats);
    EXPECT_EQ(r.st.astdirty, 0);
    std::vector<uint8_t> b0 = read_block(r.img, 0);
    EXPECT_EQ(b0[0], 0x3B);
    EXPECT_EQ(b0[1], 0x6D);
    EXPECT_EQ(b0[51], c.table.size());
  }
}

TEST(Astsave, FailedRecordWriteAsksAgain) {
  struct Case {
    std::string input;
    int asked;
    uint16_t dirty;
  };
  const Case cases[] = {
      {"", 1, 0},   // end of input
      {"\n", 1, 0}, // the default, NO
      {"N\n", 1, 1},
      {"YES\nNO\n", 2, 0},
      {"y\nYe\nyes\nx\n", 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("input \"" + c.input + "\"");
    AstRig r(1, c.input);
    filltrk(r, 20, 1, ilvlayout(7)); // track 0 is left unformatted
    r.list({{20, 1, 3}});
    r.st.astdirty = c.dirty;
    FaultBus bus(r.st);
    EXPECT_EQ(astsave(r.st), 0);
    std::string out = r.out();
    int asked = 0;
    for (size_t p = 0; (p = out.find(kWriteAgain, p)) != std::string::npos; p += 1) ++asked;
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(bus.formats, std::vector<Track>{}) << "no track is marked before its record is written";
    EXPECT_EQ(r.st.astdirty, c.dirty);
  }
}

TEST(Astsave, RetryAfterAFailedFormatOrWriteBackKeepsTheData) {
  struct Case {
    const char* name;
    int fail_format, fail_write;
    bool garble;
    std::string input;
    int result;
  };
  // The record is written first; then track (20,1) is marked, and (30,2)
  // fails: its format, or the write-back of its sector 5 (the 1 + 17 + 6th
  // sector write). A garbled format leaves IDs that would measure 1: the
  // retry keeps the interleave it measured. Given up, the track waits
  // beside the disk and goes back when the unit is next read.
  const Case cases[] = {
      {"format, retried", 2, 0, false, "YES\n", 1},
      {"format garbled, retried", 2, 0, true, "YES\n", 1},
      {"write-back, retried", 0, 24, false, "YES\n", 1},
      {"write-back, given up", 0, 24, false, "NO\n", 0},
  };
  const Layout l7 = ilvlayout(7), l5 = ilvlayout(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AstRig r(1, c.input);
    r.with_record();
    r.format(0, 0);
    filltrk(r, 20, 1, l7);
    filltrk(r, 30, 2, l5);
    r.list({{20, 1, 3}, {30, 2, 8}, {30, 2, 9}});
    r.st.astdirty = 1;
    {
      FaultBus bus(r.st);
      bus.fail_format = c.fail_format;
      bus.fail_write = c.fail_write;
      bus.garble = c.garble;
      EXPECT_EQ(astsave(r.st), 1);
      // A retry first puts back the data of the track that waits beside
      // the disk, which the failed format had filled.
      std::vector<Track> want{{20, 1}, {30, 2}};
      if (c.result) want.insert(want.end(), {{20, 1}, {30, 2}});
      EXPECT_EQ(bus.formats, want);
    }
    EXPECT_EQ(r.err().rfind("\aWrite fault error\n", 0), 0u);
    EXPECT_TRUE(r.st.trkkeep.empty());
    EXPECT_EQ(r.st.astdirty, c.result ? 0 : 1);
    EXPECT_EQ(read_block(r.img, 0)[51], 3);
    expect_marked(r, 20, 1, l7, {3});
    if (!c.result) {
      EXPECT_EQ(r.out(), std::string(kMarking) + kMarkAgain);
      r.err();
      EXPECT_EQ(astread(r.st), 1);
      EXPECT_EQ(r.err(), "Put back cylinder 30, head 2 of unit 0, left by a bad block marking that was interrupted or failed\n");
    } else {
      EXPECT_EQ(r.out(), std::string(kMarking) + kMarkAgain + kMarking);
    }
    expect_marked(r, 30, 2, l5, {8, 9});
    EXPECT_FALSE(kept_copy(r.img));
  }
}

} // namespace
} // namespace rz::test
