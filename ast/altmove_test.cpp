// The alternates' data follows the entries when the table's positions
// change: an insertion in front of others, a track's entries dropped by
// a format, a surface check that lists a sector in the middle, and a
// whole session where a second unit's FAT sits in an alternate.
#include "ast/altmove.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "ast/ast.h"
#include "tests/support/ast_rig.h"
#include "tests/support/driver_view.h"
#include "tests/support/fat_tools.h"
#include "tests/support/shell.h"
#include "tests/support/special_files.h"
#include "ast/mark.h"
#include "commands/commands.h"
#include "config/model.h"
#include "base/unwind.h"

namespace rz::test {
namespace {

using Bytes = std::vector<uint8_t>;

std::string badline(const astent& e) {
  return "\nBad sector at Cyl " + std::to_string(e.cyl) + ", Head " + std::to_string(e.head) + ", Sector " +
         std::to_string(e.sec) + ": ";
}

// Entry e's data as the companion driver finds it: in the block of e's
// position in the table.
Bytes altof(AstRig& r, const astent& e) {
  std::vector<astent> t = r.table();
  auto it = std::find(t.begin(), t.end(), e);
  if (it == t.end()) {
    ADD_FAILURE() << "not listed: " << testing::PrintToString(e);
    return {};
  }
  return read_block(r.img, (it - t.begin()) + 1);
}

// Lists the entries and writes data(i) for entry i through wrsec, as INIT
// writes a listed sector.
void listwith(AstRig& r, const std::vector<astent>& entries, int seed) {
  r.list(entries);
  for (size_t i = 0; i < entries.size(); ++i) {
    Bytes d = pattern(seed + int(i));
    r.at(entries[i].cyl, entries[i].head, entries[i].sec);
    ASSERT_EQ(wrsec(r.st, r.pos, d.data()), 0) << i;
  }
}

const std::vector<astent> kOld{{10, 1, 9}, {10, 2, 5}, {20, 0, 3}};

// The saved table kOld with its data, the program started again, and
// (3,1,1), holding pattern(7), listed in front of it: the save then moves
// every saved alternate. Listing touches no sector.
void listed_in_front(AstRig& r) {
  r.format(0, 0);
  r.format(3, 1);
  listwith(r, kOld, 40);
  ASSERT_EQ(r.put(3, 1, 1, pattern(7)), 0);
  ASSERT_EQ(astwrite(r.st), 1);
  ASSERT_EQ(r.restart(), 1);
  r.at(3, 1, 1);
  astadd(r.st, r.pos);
}

// The alternate area, blocks 1 to 16 with one alternate track.
Bytes altarea(AstRig& r) {
  Bytes all;
  for (int64_t b = 0; b < 17; ++b) {
    Bytes d = read_block(r.img, b);
    all.insert(all.end(), d.begin(), d.end());
  }
  return all;
}

std::vector<astent> sorted(std::vector<astent> t) {
  std::sort(t.begin(), t.end(), [](const astent& a, const astent& b) { return astcmp(a, b) < 0; });
  return t;
}

// Listing a sector in front of, between or after saved entries touches no
// sector; the save then gives every entry its own data in table order,
// the new one what it still reads (the filler 0xE5 when it does not).
TEST(Altmove, ListingTouchesNoSectorAndTheSavePutsTheDataInTableOrder) {
  struct Case {
    const char* name;
    astent add;
    DefectKind kind; // of the newly listed sector
    bool own;        // its alternate then holds its data, else the filler
  };
  const Case cases[] = {
      {"in front, reads", {3, 1, 1}, DefectKind::none, true},
      {"in front, corrected read", {3, 1, 1}, DefectKind::correctable, true},
      {"in front, unreadable", {3, 1, 1}, DefectKind::uncorrectable, false},
      {"in front, no ID", {3, 1, 1}, DefectKind::no_id, false},
      {"in the middle, reads", {10, 2, 0}, DefectKind::none, true},
      {"in the middle, unreadable", {10, 2, 0}, DefectKind::uncorrectable, false},
      {"last, reads", {30, 3, 16}, DefectKind::none, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AstRig r;
    r.format(0, 0);
    r.format(c.add.cyl, c.add.head);
    listwith(r, kOld, 40);
    const Bytes mine = pattern(7);
    ASSERT_EQ(r.put(c.add.cyl, c.add.head, c.add.sec, mine), 0);
    if (c.kind != DefectKind::none) r.defect(c.add.cyl, c.add.head, c.add.sec, c.kind);
    const Bytes area = altarea(r);

    r.at(c.add.cyl, c.add.head, c.add.sec);
    astadd(r.st, r.pos);
    EXPECT_EQ(r.out(), badline(c.add) + "appended to AST\n");
    std::vector<astent> after = kOld;
    after.push_back(c.add);
    EXPECT_EQ(r.table(), sorted(after));
    EXPECT_EQ(altarea(r), area) << "nothing moves before the save";

    r.st.astdirty = 0; // the saved entries' tracks are not formatted: no marking
    EXPECT_EQ(astsave(r.st), 1);
    EXPECT_EQ(r.err(), "");
    for (size_t i = 0; i < kOld.size(); ++i) EXPECT_EQ(altof(r, kOld[i]), pattern(40 + int(i))) << i;
    EXPECT_EQ(altof(r, c.add), c.own ? mine : Bytes(512, 0xE5));
    EXPECT_FALSE(kept_copy(r.img));
  }
}

// INIT writes a listed sector through the table: to where the driver
// reads it under the record on disk (the sector itself for a new entry),
// and to where the entry's data is now (a block no saved entry uses); the
// save then carries what was written into table order.
TEST(Altmove, WritesThroughTheTableGoToEachEntrysCurrentBlock) {
  AstRig r;
  r.format(0, 0);
  r.format(3, 1);
  listwith(r, kOld, 60);
  r.at(3, 1, 1); // in front of them all
  astadd(r.st, r.pos);
  r.at(3, 1, 1);
  const Bytes mine = pattern(9);
  ASSERT_EQ(wrsec(r.st, r.pos, const_cast<uint8_t*>(mine.data())), 0);
  EXPECT_EQ(read_block(r.img, 4), mine) << "the first block no saved entry uses";
  Bytes self;
  ASSERT_EQ(r.get(3, 1, 1, &self), 0);
  EXPECT_EQ(self, mine) << "where the record on disk has the driver read it";
  for (size_t i = 0; i < kOld.size(); ++i) EXPECT_EQ(read_block(r.img, int64_t(i) + 1), pattern(60 + int(i)));
  const Bytes newer = pattern(70);
  r.at(kOld[1].cyl, kOld[1].head, kOld[1].sec);
  ASSERT_EQ(wrsec(r.st, r.pos, const_cast<uint8_t*>(newer.data())), 0);
  EXPECT_EQ(read_block(r.img, 2), newer) << "a saved entry's data stays in its block until the save";

  EXPECT_EQ(astsave(r.st), 1);
  EXPECT_EQ(altof(r, {3, 1, 1}), mine);
  EXPECT_EQ(altof(r, kOld[0]), pattern(60));
  EXPECT_EQ(altof(r, kOld[1]), newer);
  EXPECT_EQ(altof(r, kOld[2]), pattern(62));
}

// What INIT writes is where the driver reads it under the record on disk
// at once, and under the table in memory after the save, whatever the
// entry's story since the record was written; the driver's view is
// checked with the record as it is on disk.
TEST(Altmove, WritesThroughTheTableAreWhereTheDriverReadsThemNowAndAfterTheSave) {
  struct Case {
    const char* name;
    std::function<void(AstRig&)> story; // what happened to kOld[1] before the write
    bool listed;                        // in the table in memory then
  };
  const astent s = kOld[1];
  const Case cases[] = {
      {"saved and still listed", [](AstRig&) {}, true},
      {"taken off by a format",
       [&](AstRig& r) {
         r.at(s.cyl, s.head, 0);
         astdeltrk(r.st, r.pos.cyl, r.pos.head);
       },
       false},
      {"taken off by a format, listed again",
       [&](AstRig& r) {
         r.at(s.cyl, s.head, 0);
         astdeltrk(r.st, r.pos.cyl, r.pos.head);
         r.at(s.cyl, s.head, s.sec);
         astadd(r.st, r.pos);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AstRig r;
    r.format(0, 0);
    r.format(s.cyl, s.head);
    listwith(r, kOld, 80);
    // The record on disk lists kOld.
    r.st.astdirty = 0;
    ASSERT_EQ(astsave(r.st), 1);
    c.story(r);
    const Bytes mine = pattern(5);
    r.at(s.cyl, s.head, s.sec);
    ASSERT_EQ(wrsec(r.st, r.pos, const_cast<uint8_t*>(mine.data())), 0);
    EXPECT_EQ(read_block(r.img, 2), mine) << "the record on disk sends the driver to block 2";
    r.st.astdirty = 0;
    ASSERT_EQ(astsave(r.st), 1);
    if (c.listed) {
      EXPECT_EQ(altof(r, s), mine);
    } else {
      Bytes self;
      ASSERT_EQ(r.get(s.cyl, s.head, s.sec, &self), 0);
      EXPECT_EQ(self, mine) << "no longer listed: the sector itself";
    }
  }
}

// A newly listed sector that takes no write (its track is not formatted):
// the record naming its alternate is written at once, so that what INIT
// wrote is where the driver reads it; the marking stays due.
TEST(Altmove, ANewEntryThatTakesNoWriteIsPublishedBeforeTheWriteCounts) {
  AstRig r;
  r.format(0, 0);
  listwith(r, {}, 0);
  r.at(3, 1, 1);
  astadd(r.st, r.pos);
  ASSERT_EQ(r.st.astdirty, 1);
  const Bytes mine = pattern(9);
  r.at(3, 1, 1);
  ASSERT_EQ(wrsec(r.st, r.pos, const_cast<uint8_t*>(mine.data())), 0);
  EXPECT_EQ(read_block(r.img, 1), mine);
  const Bytes rec = read_block(r.img, 0);
  EXPECT_EQ(rec[51], 1) << "block 0 lists it";
  EXPECT_EQ(std::vector<uint8_t>(rec.begin() + 52, rec.begin() + 56), (std::vector<uint8_t>{3, 0, 1, 1}));
  EXPECT_EQ(r.st.astdirty, 1) << "its track is still to be marked";
  EXPECT_EQ(mine, pattern(9)) << "the caller's buffer comes back";
}

// A FORMAT drops a track's entries: nothing moves then; the save moves
// the later entries' data down with them.
TEST(Altmove, DroppingATracksEntriesMovesNothingUntilTheSave) {
  struct Case {
    astent trk;
    std::vector<astent> left;
  };
  const std::vector<astent> table{{3, 1, 1}, {5, 0, 2}, {5, 0, 9}, {7, 2, 3}};
  const Case cases[] = {
      {{5, 0, 0}, {{3, 1, 1}, {7, 2, 3}}},
      {{3, 1, 0}, {{5, 0, 2}, {5, 0, 9}, {7, 2, 3}}},
      {{7, 2, 0}, {{3, 1, 1}, {5, 0, 2}, {5, 0, 9}}},
      {{4, 0, 0}, table},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.trk));
    AstRig r;
    r.format(0, 0);
    listwith(r, table, 20);
    const Bytes area = altarea(r);
    r.at(c.trk.cyl, c.trk.head, 6);
    astdeltrk(r.st, r.pos.cyl, r.pos.head);
    EXPECT_EQ(r.table(), c.left);
    EXPECT_EQ(altarea(r), area);
    r.st.astdirty = 0; // no marking: the tracks are not formatted
    EXPECT_EQ(astsave(r.st), 1);
    for (const astent& e : c.left) {
      int i = int(std::find(table.begin(), table.end(), e) - table.begin());
      EXPECT_EQ(altof(r, e), pattern(20 + i)) << testing::PrintToString(e);
    }
    EXPECT_EQ(r.err(), "");
  }
}

// A save that cannot write a moved block or the record, and is not tried
// again, leaves block 0 and every alternate as they were; the table in
// memory is kept, and a later save goes through.
TEST(Altmove, AFailedSaveLeavesTheRecordAndItsAlternatesAsTheyWere) {
  struct Case {
    const char* name;
    int fail_write; // the sector write (from 1) that faults
  };
  // Four moves (the new entry in front shifts the three saved ones), then
  // the record.
  const Case cases[] = {{"the first move", 1}, {"the last move", 4}, {"the record", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AstRig r(1, "NO\n");
    listed_in_front(r);
    const Bytes area = altarea(r);
    {
      FaultBus bus(r.st);
      bus.fail_write = c.fail_write;
      EXPECT_EQ(astsave(r.st), 0);
    }
    EXPECT_NE(r.out().find("\aCan't write AST.  Try again (YES/NO) [NO]: "), std::string::npos);
    EXPECT_EQ(altarea(r), area);
    EXPECT_FALSE(kept_copy(r.img));
    r.s.input("");
    EXPECT_EQ(astsave(r.st), 1);
    EXPECT_EQ(altof(r, {3, 1, 1}), pattern(7));
    for (size_t i = 0; i < kOld.size(); ++i) EXPECT_EQ(altof(r, kOld[i]), pattern(40 + int(i))) << i;
  }
}

// A move and its undo both fail (an alternate that takes no write): the
// table is not valid while the copy kept beside the disk waits; YES at the
// question tries to put it back, which fails again, and NO leaves it for
// the next start, which, once the block takes writes again, puts the
// alternates back as the record in block 0 has them.
TEST(Altmove, AFailedUndoLeavesBlockZeroAndTheCopyForTheNextStart) {
  AstRig r(1, "YES\nNO\n");
  r.format(0, 0);
  listwith(r, kOld, 40);
  ASSERT_EQ(astwrite(r.st), 1);
  ASSERT_EQ(r.restart(), 1);
  const Bytes b0 = read_block(r.img, 0);
  r.defect(0, 0, 2, DefectKind::write_fault);
  r.st.restored[0] = 0;
  r.at(3, 1, 1); // in front: every saved entry moves up one block
  astadd(r.st, r.pos);
  r.st.astdirty = 0;
  EXPECT_EQ(astsave(r.st), 0);
  EXPECT_NE(r.err().find("\aAST not valid until its alternates kept beside the disk are put back\n"),
            std::string::npos);
  EXPECT_EQ(r.st.astvalid, 0);
  EXPECT_EQ(read_block(r.img, 0), b0);
  EXPECT_TRUE(kept_copy(r.img));

  r.defect(0, 0, 2, DefectKind::none);
  EXPECT_EQ(r.restart(), 1);
  EXPECT_EQ(r.err(), "Put back 4 alternate sectors of unit 0, moved by a save of the AST that was interrupted or failed\n");
  EXPECT_EQ(r.table(), kOld);
  for (size_t i = 0; i < kOld.size(); ++i) EXPECT_EQ(altof(r, kOld[i]), pattern(40 + int(i))) << i;
  EXPECT_FALSE(kept_copy(r.img));
}

// A save and its undo both fail once (a move and the undo's write of the
// same block, or the record and the undo's write of block 0): YES at the
// question puts back what was kept, or finds the save complete, and every
// sector's data is where the driver reads it.
TEST(Altmove, AfterAFailedUndoTheRetryStartsFromWhatWasKept) {
  struct Case {
    const char* name;
    // Sector writes (from 1): four moves, the record, then the undo's.
    std::vector<int> fail; // that show a fault, and land
    std::vector<int> lose; // that show a fault, and never reach the disk
  };
  const Case cases[] = {
      {"a move, then its block again", {}, {2, 5}},
      // The record landed: the moves were complete after all.
      {"the record, then block 0", {5}, {6}},
      {"the record, then block 0, both landing", {5, 6}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AstRig r(1, "YES\n");
    listed_in_front(r);
    const DriverView before = driver_view(r.img, 4, table_capacity(1));
    {
      FaultBus bus(r.st);
      bus.fail_writes = c.fail;
      bus.lose_writes = c.lose;
      EXPECT_EQ(astsave(r.st), 1);
    }
    EXPECT_NE(r.out().find("\aCan't write AST.  Try again (YES/NO) [NO]: "), std::string::npos);
    EXPECT_EQ(r.err().find("AST not valid"), std::string::npos);
    EXPECT_EQ(r.st.astvalid, 1);
    EXPECT_EQ(r.table(), sorted({kOld[0], kOld[1], kOld[2], {3, 1, 1}}));
    EXPECT_FALSE(kept_copy(r.img));
    const DriverView after = driver_view(r.img, 4, table_capacity(1));
    EXPECT_EQ(after.entries, r.table());
    EXPECT_EQ(changed_blocks(before, after, 17, 306 * 4 * 17 - 1), std::vector<int64_t>{});
    EXPECT_EQ(altof(r, {3, 1, 1}), pattern(7));
    for (size_t i = 0; i < kOld.size(); ++i) EXPECT_EQ(altof(r, kOld[i]), pattern(40 + int(i))) << i;
  }
}

// A record out of order, a sector in it twice (the driver reads that one
// from its first entry's block): read as it is, then saved as it is or
// after an append has sorted it, every sector's data stays where the
// driver reads it, and every listed sector gets its flag.
TEST(Altmove, ARecordOutOfOrderOrDoubledKeepsEverySectorsDataThroughASave) {
  const std::vector<astent> stored{{20, 0, 3}, {10, 1, 9}, {20, 0, 3}, {10, 2, 5}};
  for (bool append : {false, true}) {
    SCOPED_TRACE(append ? "after an append" : "saved as read");
    AstRig r;
    r.with_record();
    for (const Track& t : std::vector<Track>{{20, 0}, {10, 1}, {10, 2}, {3, 1}}) {
      r.format(int16_t(t.first), uint8_t(t.second));
      for (uint8_t s = 0; s < 17; ++s) ASSERT_EQ(r.put(t.first, t.second, s, pattern(t.first * 4 + t.second + s)), 0);
    }
    r.list(stored);
    for (int b = 1; b <= 4; ++b) ASSERT_EQ(r.put(0, 0, uint8_t(b), pattern(40 + b)), 0);
    ASSERT_EQ(r.restart(), 1);
    EXPECT_EQ(r.table(), stored);
    EXPECT_EQ(r.st.astdirty, 1) << "the listed sectors are not flagged yet";
    const DriverView before = driver_view(r.img, 4, table_capacity(1));
    std::vector<astent> want = stored;
    if (append) {
      r.at(3, 1, 1);
      astadd(r.st, r.pos);
      want = {{3, 1, 1}, {10, 1, 9}, {10, 2, 5}, {20, 0, 3}};
      EXPECT_EQ(r.table(), want);
    }
    EXPECT_EQ(astsave(r.st), 1);
    EXPECT_EQ(r.err(), "");
    const DriverView after = driver_view(r.img, 4, table_capacity(1));
    EXPECT_EQ(after.entries, want);
    EXPECT_EQ(changed_blocks(before, after, 17, 306 * 4 * 17 - 1), std::vector<int64_t>{});
    for (const astent& e : want) {
      TrackFormat t = r.track(e.cyl, e.head);
      const auto id = std::find_if(std::begin(t.ids), std::end(t.ids), [&](const SectorId& i) { return i.sec == e.sec; });
      EXPECT_EQ(id->flag, 0x80) << testing::PrintToString(e);
    }
  }
}

// The save stopped dead before each of its writes and formats in turn,
// and inside each (half its data landed, as a kill in the middle of a
// copy into the image leaves it; block 0 too, though the image writes it
// whole), then the program started again: block 0 and the alternates
// agree at every point (the old table with its data, or the new one with
// its), and the marked track has its data.
TEST(Altmove, KilledAtEveryWriteOfTheSaveTheDiskAgreesWithItsRecord) {
  const std::vector<astent> olds{{10, 1, 9}, {10, 2, 5}};
  const astent add{3, 1, 1};
  auto prepared = [&](AstRig& r) {
    r.format(0, 0);
    for (const astent& e : olds) r.format(e.cyl, e.head);
    r.format(3, 1);
    listwith(r, olds, 40);
    for (uint8_t s = 0; s < 17; ++s) ASSERT_EQ(r.put(3, 1, s, pattern(100 + s)), 0);
    ASSERT_EQ(astwrite(r.st), 1);
    ASSERT_EQ(r.restart(), 1);
    r.at(add.cyl, add.head, add.sec);
    astadd(r.st, r.pos);
  };
  // A run to the end tells how many writes and formats the save makes.
  int total = 0;
  {
    AstRig r;
    prepared(r);
    FaultBus bus(r.st);
    ASSERT_EQ(astsave(r.st), 1);
    total = bus.nchange;
  }
  ASSERT_GT(total, 20); // moves, the record, a track marked and written back
  for (int n = 1; n <= total; ++n)
    for (bool inside : {false, true}) {
      SCOPED_TRACE(std::string(inside ? "stopped inside" : "stopped before") + " write or format " +
                   std::to_string(n) + " of " + std::to_string(total));
      AstRig r;
      prepared(r);
      {
        FaultBus bus(r.st);
        if (inside) {
          // Half the sector written, or half the track's fill laid down.
          bus.tear_at = n;
          bus.torn = [&](const FaultBus::Cut& c) {
            const int64_t block = (int64_t(c.cyl) * 4 + c.head) * 17 + (c.format ? 0 : c.sec);
            const std::vector<uint8_t> fill(17 * 256, 0xE5);
            const int fd = ::open(r.img.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_GT(::pwrite(fd, c.format ? fill.data() : c.data.data(), c.format ? fill.size() : 256, block * 512), 0);
            ::close(fd);
          };
        } else {
          bus.kill_at = n;
        }
        EXPECT_THROW(astsave(r.st), Killed);
      }
      ASSERT_EQ(r.restart(), 1);
      const std::vector<astent> t = r.table();
      const bool published = t.size() == olds.size() + 1;
      EXPECT_EQ(t, published ? sorted({olds[0], olds[1], add}) : olds);
      for (size_t i = 0; i < olds.size(); ++i) EXPECT_EQ(altof(r, olds[i]), pattern(40 + int(i))) << i;
      if (published) {
        EXPECT_EQ(altof(r, add), pattern(101));
      }
      for (uint8_t s = 0; s < 17; ++s)
        if (s != add.sec || !published) {
          Bytes got;
          EXPECT_EQ(r.get(3, 1, s, &got), 0) << int(s);
          EXPECT_EQ(got, pattern(100 + s)) << int(s);
        }
      EXPECT_FALSE(kept_copy(r.img));
    }
}

// The copy is found from the disk, whatever name of it the next start
// opens: a hard link of the image (with its description and track file).
TEST(Altmove, AnotherNameOfTheDiskFindsWhatWasKept) {
  AstRig r(1, "NO\n");
  r.format(0, 0);
  listwith(r, kOld, 40);
  ASSERT_EQ(astwrite(r.st), 1);
  ASSERT_EQ(r.restart(), 1);
  r.defect(0, 0, 2, DefectKind::write_fault);
  r.st.restored[0] = 0;
  r.at(3, 1, 1);
  astadd(r.st, r.pos);
  r.st.astdirty = 0;
  EXPECT_EQ(astsave(r.st), 0);
  ASSERT_TRUE(kept_copy(r.img));
  r.defect(0, 0, 2, DefectKind::none);
  r.err();
  r.s.close();
  const std::string other = r.s.dir / "other.img";
  for (const char* ext : {"", ".json", ".trk"}) std::filesystem::create_hard_link(r.img + ext, other + ext);
  r.s.opt.disk0 = {other};
  EXPECT_EQ(r.restart(), 1);
  EXPECT_EQ(r.err().find("Put back 4 alternate sectors of unit 0"), 0u) << r.err();
  EXPECT_EQ(r.table(), kOld);
  for (size_t i = 0; i < kOld.size(); ++i) EXPECT_EQ(altof(r, kOld[i]), pattern(40 + int(i))) << i;
  EXPECT_FALSE(kept_copy(r.img));
}

// What is kept beside the disk and cannot be trusted is reported, never
// written to the disk, and never waited on; a damaged copy is set aside.
// The next save keeps its copy in the track file and leaves whatever is
// at IMAGE.keep alone.
TEST(Altmove, AKeptFileThatCannotBeTrustedIsReportedAndLeftAlone) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> plant;
    std::string err;
    bool stays; // what was planted is still there after the save
  };
  const Case cases[] = {
      {"damaged", [](const std::string& p) { write_file(p, "RZKP\x01\x01garbage"); },
       "Set aside the copy kept beside the disk of unit 0 as IMG.keep-set-aside: it is damaged\n", false},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, "\aIgnored ", true},
      {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "\aIgnored ", true},
      {"a link", [](const std::string& p) { std::filesystem::create_symlink("/etc/passwd", p); }, "\aIgnored ",
       true},
      {"too big", [](const std::string& p) { write_file(p, std::string(2 << 20, 'x')); }, "\aIgnored ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AstRig r(1, "NO\n");
    r.format(0, 0);
    r.format(3, 1);
    listwith(r, kOld, 40);
    ASSERT_EQ(astsave(r.st), 1);
    ASSERT_EQ(r.put(3, 1, 1, pattern(7)), 0);
    const Bytes area = altarea(r);
    const std::string kept = r.img + ".keep";
    c.plant(kept);
    const mode_t planted = file_type(kept);
    r.err();
    EXPECT_EQ(r.restart(), 1);
    EXPECT_EQ(r.err().rfind(std::regex_replace(c.err, std::regex("IMG"), r.img), 0), 0u) << r.err();
    EXPECT_EQ(altarea(r), area);

    r.at(3, 1, 1);
    astadd(r.st, r.pos); // in front: every saved entry moves
    r.st.astdirty = 0;
    EXPECT_EQ(astsave(r.st), 1) << r.err();
    EXPECT_EQ(altof(r, {3, 1, 1}), pattern(7));
    EXPECT_EQ(file_type(kept), c.stays ? planted : 0u);
    EXPECT_FALSE(kept_copy(r.img) && !c.stays);
  }
}

// A surface check of two tracks, (10,0) and (10,1), finds (10,1,5) and
// lists it between two entries: the walk goes on filling its track
// buffer, the error report shows the command that failed, and the later
// entry's data moves up.
TEST(Altmove, ASurfaceCheckListingInTheMiddleGoesOnUntouched) {
  struct Case {
    const char* name;
    bool write; // WRTCHK, else RDCHK
    DefectKind kind;
    bool reads; // the sector's own data still reads
  };
  const Case cases[] = {
      {"read check, uncorrectable", false, DefectKind::uncorrectable, false},
      {"read check, corrected", false, DefectKind::correctable, true},
      {"write check, no ID", true, DefectKind::no_id, false},
      {"write check, write fault (aborts)", true, DefectKind::write_fault, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same walk with an entry after the new one, and without.
    std::string out[2], err[2];
    for (int after = 0; after < 2; ++after) {
      AstRig r;
      r.lu[1]->scyl = 10, r.lu[1]->shead = 0, r.lu[1]->ntrks = 2;
      r.format(0, 0);
      for (uint8_t h = 0; h < 2; ++h) {
        r.format(10, h);
        for (uint8_t s = 0; s < 17; ++s) ASSERT_EQ(r.put(10, h, s, pattern(100 + h * 17 + s)), 0);
      }
      std::vector<astent> before{{3, 1, 1}};
      if (after) before.push_back({20, 0, 3});
      listwith(r, before, 50);
      r.defect(10, 1, 5, c.kind);
      r.out();

      try {
        if (c.write)
          wrrange(r.st, 1);
        else
          rdrange(r.st, 1);
      } catch (const Unwind&) {
        EXPECT_EQ(c.kind, DefectKind::write_fault) << "only a write fault aborts";
      }

      out[after] = r.out();
      err[after] = r.err();
      std::vector<astent> want{{3, 1, 1}, {10, 1, 5}};
      if (after) want.push_back({20, 0, 3});
      EXPECT_EQ(r.table(), want);
      for (uint8_t s = 0; s < 17 && !c.write; ++s) {
        if (s == 5 && !c.reads) continue;
        Bytes slot(r.st.secbuf.begin() + s * 512, r.st.secbuf.begin() + (s + 1) * 512);
        EXPECT_EQ(slot, pattern(117 + s)) << "slot " << int(s);
      }
      r.st.astdirty = 0; // the save's moves, without marking
      EXPECT_EQ(astsave(r.st), 1);
      EXPECT_EQ(altof(r, {3, 1, 1}), pattern(50));
      if (after) {
        EXPECT_EQ(altof(r, {20, 0, 3}), pattern(51));
        if (c.reads) {
          EXPECT_EQ(altof(r, {10, 1, 5}), pattern(117 + 5));
        }
      }
    }
    EXPECT_NE(out[1].find(badline({10, 1, 5}) + "appended to AST\n"), std::string::npos) << out[1];
    EXPECT_EQ(out[1], out[0]);
    EXPECT_EQ(err[1], err[0]);
  }
}

// The user's case: two units INITialised, unit 1's first FAT sector
// listed and written to its alternate, then a WRTCHK of unit 0 finds a
// sector that sorts before it.
//
// TWO UNIT 40x4, one alternate track: unit 0 has tracks 1 to 60, unit 1
// starts at track 61 = (15,1), its boot record in block 1037 and its
// first FAT sector (15,1,1) in block 1038; it has 99 tracks.
constexpr int64_t kUnit1 = 1037, kUnit1Blocks = 99 * 17;

// The AST record's entries in block 0 of the image.
std::vector<astent> recorded(const std::string& img) {
  Bytes b = read_block(img, 0);
  std::vector<astent> v;
  for (int k = 0; k < b[51]; ++k) {
    const uint8_t* p = &b[52 + 4 * k];
    v.push_back({int16_t(p[0] | p[1] << 8), p[2], p[3]});
  }
  return v;
}

// Unit 1 as the companion driver reads it: a listed sector from its
// alternate. Written to `vol` for the FAT tools.
Bytes driverview(const std::string& img, const std::string& vol) {
  std::vector<astent> ast = recorded(img);
  Bytes all;
  for (int64_t b = kUnit1; b < kUnit1 + kUnit1Blocks; ++b) {
    int64_t from = b;
    for (size_t i = 0; i < ast.size(); ++i)
      if ((ast[i].cyl * 4 + ast[i].head) * 17 + ast[i].sec == b) from = int64_t(i) + 1;
    Bytes d = read_block(img, from);
    all.insert(all.end(), d.begin(), d.end());
  }
  std::ofstream(vol, std::ios::binary).write(reinterpret_cast<const char*>(all.data()), std::streamsize(all.size()));
  return all;
}

TEST(Altmove, AUnitsFatInAnAlternateSurvivesABadSectorFoundInFrontOfIt) {
  Session prep("\n\n\n2\n\n\n"
               "CLEARAST\nFORMAT ALL\nYES\nBADSECTOR 15 1 1\nINIT ALL\nYES\nZERO\nONE\nEXIT\n");
  const std::string img = prep.image("disk0.img", 40, 4);
  copy_source_file("commands/testdata/cmd_disks.cnf", prep.dir / "RIVUZAZ.CNF");
  ASSERT_EQ(prep.run(), 0) << prep.err();
  ASSERT_EQ(prep.err(), "");
  prep.close();
  ASSERT_EQ(read_block(img, 1)[0], 0xF8) << "the FAT went to the first alternate";

  add_defect(img, 3, 2, 5, DefectKind::uncorrectable);
  Session check("\n\n\n2\n\n\nWRTCHK 0\nYES\nEXIT\n");
  check.opt.disk0 = {img};
  copy_source_file("commands/testdata/cmd_disks.cnf", check.dir / "RIVUZAZ.CNF");
  ASSERT_EQ(check.run(), 0) << check.err();
  EXPECT_NE(check.out().find(badline({3, 2, 5}) + "appended to AST\n"), std::string::npos);
  check.close();

  EXPECT_EQ(recorded(img), (std::vector<astent>{{3, 2, 5}, {15, 1, 1}}));
  const std::string vol = check.dir / "unit1.img";
  Bytes view = driverview(img, vol);
  Bytes fat0(view.begin() + 512, view.begin() + 1024);
  Bytes want(512, 0);
  want[0] = 0xF8, want[1] = 0xFF, want[2] = 0xFF;
  EXPECT_EQ(fat0, want) << "unit 1's first FAT sector, through its alternate";

  std::string out;
  EXPECT_EQ(shell("mdir -i " + vol + " ::", &out), 0) << out;
  EXPECT_NE(out.find("Volume in drive : is ONE"), std::string::npos) << out;
  EXPECT_NE(out.find("No files"), std::string::npos) << out; // the label alone, no cluster in use
  EXPECT_EQ(fsck_findings(vol), "");
}

} // namespace
} // namespace rz::test
