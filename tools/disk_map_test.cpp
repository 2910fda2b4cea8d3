// map: the picture decoded by libpng and read at the cells of the
// defects, the flagged IDs, the listed sectors and a clean sector; the
// markers of those sectors on the largest disk; the boundaries, a fault,
// a part of the disk, the legend's list of sectors, and the refusals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>

#include "tests/support/chip_rig.h"
#include "tests/support/prepared_disk.h"
#include "tests/support/session.h"
#include "tests/support/surveyed_disk.h"
#include "tests/support/tool_run.h"
#include "tools/disk_map.h"
#include "tools/map_marks.h"
#include "tools/map_palette.h"

namespace rz::test {
namespace {

using namespace palette;
using ::testing::HasSubstr;

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  Rgb at(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
    return {p[0], p[1], p[2]};
  }
};

Picture decode(const std::string& path) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  Picture p;
  if (!png_image_begin_read_from_file(&img, path.c_str())) {
    ADD_FAILURE() << path << ": " << img.message;
    return p;
  }
  img.format = PNG_FORMAT_RGB;
  p.w = int(img.width), p.h = int(img.height);
  p.rgb.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, p.rgb.data(), 0, nullptr)) ADD_FAILURE() << img.message;
  return p;
}

std::string hex(Rgb c) {
  char s[8];
  std::snprintf(s, sizeof s, "#%02X%02X%02X", c.r, c.g, c.b);
  return s;
}

// The three thirds of a sector's cell, read at their middle.
struct Thirds {
  std::string top, middle, bottom;
  bool operator==(const Thirds&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Thirds& t) { return o << t.top << "/" << t.middle << "/" << t.bottom; }

Thirds cell(const Picture& p, const MapLayout& m, int c, int h, int s) {
  const int x = m.cell_x(c) + m.cell_w / 2, y = m.cell_y(h, s) + m.third / 2;
  return {hex(p.at(x, y)), hex(p.at(x, y + m.third)), hex(p.at(x, y + 2 * m.third))};
}

Thirds thirds(Rgb top, Rgb middle, Rgb bottom) { return {hex(top), hex(middle), hex(bottom)}; }

const Geometry kGeometry{kPreparedCyls, kPreparedHeads};

TEST(DiskMap, CellsShowDefectsFlagsListedSectorsAndAlternates) {
  TempDir dir;
  SurveyedDisk d = surveyed_disk(dir / "d.img");
  ToolRun r = run_tool(dir, {"map", "@d.img", "@m.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("d.img: map of 40 cylinders, 4 heads to " + dir / "m.png"));
  const Picture p = decode(dir / "m.png");
  const MapLayout m = map_layout(kGeometry);
  ASSERT_GT(p.w, m.grid_x + m.grid_w);
  ASSERT_GT(p.h, m.grid_y + m.grid_h);

  for (const Defect& e : d.defects) {
    SCOPED_TRACE(std::string(defect_name(e.kind)));
    EXPECT_EQ(cell(p, m, e.cylinder, e.head, e.sector), thirds(defect_colour(e.kind), kFormatted, kFormatted));
  }
  // Listed, and flagged when EXIT marked them.
  for (const astent& e : d.listed) EXPECT_EQ(cell(p, m, e.cyl, e.head, e.sec), thirds(kFormatted, kMark, kMark));
  const astent& f = d.flagged_only;
  EXPECT_EQ(cell(p, m, f.cyl, f.head, f.sec), thirds(kFormatted, kFormatted, kMark));
  EXPECT_EQ(cell(p, m, d.clean.cyl, d.clean.head, d.clean.sec), thirds(kFormatted, kFormatted, kFormatted));
  // Block 0, the alternates of the two entries, an unused alternate.
  EXPECT_EQ(cell(p, m, 0, 0, 0), thirds(kAlternate, kAlternate, kAlternate));
  EXPECT_EQ(cell(p, m, 0, 0, 1), thirds(kAlternateUsed, kAlternateUsed, kAlternateUsed));
  EXPECT_EQ(cell(p, m, 0, 0, 2), thirds(kAlternateUsed, kAlternateUsed, kAlternateUsed));
  EXPECT_EQ(cell(p, m, 0, 0, 3), thirds(kAlternate, kAlternate, kAlternate));
  EXPECT_EQ(cell(p, m, 0, 1, 0), thirds(kFormatted, kFormatted, kFormatted));
}

// Unit 1 begins at cylinder 15 head 1: heads 1 to 3 are ticked at
// cylinder 15, head 0 (still unit 0 there) at cylinder 16.
TEST(DiskMap, BoundariesAreTickedUnderEachHead) {
  TempDir dir;
  prepared_disk(dir / "d.img");
  ASSERT_EQ(run_tool(dir, {"map", "@d.img", "@m.png"}).status, 0);
  const Picture p = decode(dir / "m.png");
  const MapLayout m = map_layout(kGeometry);
  auto strip = [&](int c, int h) { return hex(p.at(m.cell_x(c), m.strip_y(h) + m.strip_h / 2)); };
  for (int h = 0; h < kPreparedHeads; ++h) {
    SCOPED_TRACE(h);
    EXPECT_EQ(strip(15, h), hex(h >= 1 ? kInk : kBackground));
    EXPECT_EQ(strip(16, h), hex(h >= 1 ? kBackground : kInk));
    EXPECT_EQ(strip(10, h), hex(kBackground));
    // The alternate area, track 0, ends where unit 0 begins.
    EXPECT_EQ(strip(0, h), hex(h >= 1 ? kInk : kBackground));
    EXPECT_EQ(strip(1, h), hex(h >= 1 ? kBackground : kInk));
  }
}

// How many pixels of colour c lie within dx, dy of the middle of a cell.
int around(const Picture& p, const MapLayout& m, int c, int h, int s, Rgb colour, int dx = 6, int dy = 8) {
  const int x0 = m.cell_x(c) + m.cell_w / 2, y0 = m.cell_y(h, s) + 3 * m.third / 2;
  int n = 0;
  for (int y = std::max(0, y0 - dy); y <= std::min(p.h - 1, y0 + dy); ++y)
    for (int x = std::max(0, x0 - dx); x <= std::min(p.w - 1, x0 + dx); ++x) n += p.at(x, y) == colour;
  return n;
}

// A disk of 1024 x 16 prepared by the program: four alternate tracks,
// the listed sectors added with BADSECTOR and flagged by EXIT.
std::string large_disk(const TempDir& dir, const std::vector<astent>& listed) {
  const std::string path = dir / "big.img";
  make_image(path, 1024, 16);
  std::string input = "\n\nBIG.CNF\n1\n\n\nCLEARAST\nFORMAT ALL\nYES\n";
  for (const astent& e : listed)
    input += "BADSECTOR " + std::to_string(e.cyl) + " " + std::to_string(e.head) + " " + std::to_string(e.sec) + "\n";
  Session s(input + "EXIT\n");
  s.opt.disk0 = {path};
  write_file(s.dir / "BIG.CNF", "BIG 1024x16:1023:512:1023:15:0:4\n3855:0:32\n3855:0:32\n3855:0:32\n3855:0:32\n"
                                "-1:0:32\n0\n");
  EXPECT_EQ(s.run(), 0) << s.err();
  return path;
}

// At 1024 x 16 a cell is 1 x 3 pixels: each sector of interest shows as
// a marker of at least 7 x 12 pixels in its colours, framed in black; a
// plain sector has none round it.
TEST(DiskMap, MarkersShowOnTheLargestDisk) {
  TempDir dir;
  const std::vector<astent> listed = {{100, 5, 8}, {700, 12, 8}, {1023, 15, 8}};
  const std::string big = large_disk(dir, listed);
  add_defect(big, 300, 3, 8, DefectKind::write_fault);
  add_defect(big, 512, 9, 8, DefectKind::no_id);
  add_defect(big, 900, 0, 8, DefectKind::intermittent, 5);
  make_image(dir / "new.img", 1024, 16);
  add_defect(dir / "new.img", 40, 7, 8, DefectKind::write_fault);
  add_defect(dir / "new.img", 600, 14, 8, DefectKind::correctable);
  ASSERT_EQ(run_tool(dir, {"map", "@big.img", "@big.png"}).status, 0);
  ASSERT_EQ(run_tool(dir, {"map", "@new.img", "@new.png"}).status, 0);
  const Picture p = decode(dir / "big.png"), q = decode(dir / "new.png");
  const MapLayout m = map_layout(Geometry{1024, 16});
  ASSERT_EQ(m.cell_w, 1);
  ASSERT_EQ(m.third, 1);
  const Rgb kIntermittent{0x99, 0x99, 0x99};
  struct Row {
    const Picture* pic;
    int c, h, s;
    Rgb colour; // the marker's own: 7 x 4 pixels at least
    const char* what;
  };
  const Row rows[] = {
      {&p, 100, 5, 8, kMark, "listed and flagged"},
      {&p, 700, 12, 8, kMark, "listed and flagged"},
      {&p, 1023, 15, 8, kMark, "listed and flagged, the last cell"},
      {&p, 300, 3, 8, kWhite, "write-fault"},
      {&p, 512, 9, 8, kReddishPurple, "no-id"},
      {&p, 900, 0, 8, kIntermittent, "intermittent"},
      {&p, 0, 0, 2, kAlternateUsed, "alternate in use"},
      {&q, 40, 7, 8, kWhite, "write-fault, unformatted"},
      {&q, 600, 14, 8, kOrange, "correctable, unformatted"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.what) + " at " + std::to_string(row.c) + "/" + std::to_string(row.h));
    EXPECT_GE(around(*row.pic, m, row.c, row.h, row.s, row.colour), 28);
    EXPECT_GE(around(*row.pic, m, row.c, row.h, row.s, kBlack), 30); // the frame at least
  }
  // Plain sectors: nothing but their cells round them.
  EXPECT_EQ(around(p, m, 200, 8, 8, kFormatted), 13 * 17);
  EXPECT_EQ(around(q, m, 300, 3, 8, kUnformatted), 13 * 17);
}

// The sectors of interest for the legend, in disk order, each with what
// makes it one; the list stops at the number asked for and counts the rest.
TEST(DiskMap, LegendListsTheSectorsOfInterest) {
  TempDir dir;
  SurveyedDisk d = surveyed_disk(dir / "d.img");
  add_defect(d.path, 12, 0, kAllSectors, DefectKind::abort);
  add_defect(d.path, 12, 1, 3, DefectKind::intermittent | DefectKind::uncorrectable, 5);
  std::string why;
  auto img = DiskImage::open(d.path, DiskImage::Access::read_only, posix_io(), &why);
  ASSERT_TRUE(img) << why;
  DriverView view;
  ASSERT_TRUE(DriverView::load(*img, &view, &why)) << why;
  auto texts = [](const SectorNotes& n) {
    std::vector<std::string> t;
    for (const SectorNote& e : n.first) t.push_back(e.text);
    return t;
  };
  const SectorNotes all = sector_notes(*img, &view, MapWindow::whole(img->geometry()), 20);
  EXPECT_EQ(all.total, 11);
  EXPECT_EQ(texts(all), (std::vector<std::string>{
                            "5/3/7 LISTED (ALT 0/0/1), FLAGGED",
                            "10/1/1 UNCORRECTABLE",
                            "10/2/2 CORRECTABLE",
                            "10/3/3 NO-ID",
                            "11/0/4 NO-DAM",
                            "11/1/5 ABORT",
                            "11/2/6 WRITE-FAULT",
                            "12/0/ALL ABORT",
                            "12/1/3 UNCORRECTABLE+INTERMITTENT:5",
                            "20/2/3 LISTED (ALT 0/0/2), FLAGGED",
                            "30/2/4 FLAGGED",
                        }));
  const SectorNotes few = sector_notes(*img, &view, {{10, 29}, {1, 2}}, 3);
  EXPECT_EQ(few.total, 6);
  EXPECT_EQ(texts(few), (std::vector<std::string>{"10/1/1 UNCORRECTABLE", "10/2/2 CORRECTABLE", "11/1/5 ABORT"}));
  // Without a record nothing is listed or in use; the flags still show.
  const SectorNotes bare = sector_notes(*img, nullptr, {{20, 30}, {2, 2}}, 20);
  EXPECT_EQ(texts(bare), (std::vector<std::string>{"20/2/3 FLAGGED", "30/2/4 FLAGGED"}));
}

// --cylinders and --heads draw only that part, its cells where the
// layout of the part puts them, larger than the whole disk's.
TEST(DiskMap, APartOfTheDisk) {
  TempDir dir;
  SurveyedDisk d = surveyed_disk(dir / "d.img");
  ToolRun r = run_tool(dir, {"map", "@d.img", "@m.png", "--cylinders", "10-12", "--heads", "1-2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("d.img: map of cylinders 10-12, heads 1-2 to " + dir / "m.png"));
  const Picture p = decode(dir / "m.png");
  const MapLayout m = map_layout(MapWindow{{10, 12}, {1, 2}});
  EXPECT_EQ(m.cell_x(10), m.grid_x);
  EXPECT_EQ(m.cell_y(1, 0), m.grid_y);
  EXPECT_EQ(m.grid_w, 3 * 8);
  EXPECT_EQ(m.grid_h, 2 * m.head_h);
  EXPECT_EQ(cell(p, m, 10, 1, 1), thirds(kVermillion, kFormatted, kFormatted));
  EXPECT_EQ(cell(p, m, 10, 2, 2), thirds(kOrange, kFormatted, kFormatted));
  EXPECT_EQ(cell(p, m, 11, 1, 5), thirds(kDarkGrey, kFormatted, kFormatted));
  EXPECT_EQ(cell(p, m, 12, 2, 9), thirds(kFormatted, kFormatted, kFormatted));
  // Head 3's defect at cylinder 10 is not drawn: below head 2 is the band
  // of the formats.
  EXPECT_EQ(hex(p.at(m.cell_x(10) + 4, m.grid_y + m.grid_h + 1)), hex(kBackground));

  struct Row {
    std::vector<std::string> words;
    const char* err;
  };
  const Row rows[] = {
      {{"--cylinders", "38-40"}, "rivuzaz-disk: --cylinders 38-40: this disk has cylinders 0 to 39\n"},
      {{"--heads", "4"}, "rivuzaz-disk: --heads 4: this disk has heads 0 to 3\n"},
      {{"--cylinders", "12-10"}, "rivuzaz-disk: --cylinders must be A-B (A no more than B) or N, not \"12-10\"\n"},
      {{"--heads", "one"}, "rivuzaz-disk: --heads must be A-B (A no more than B) or N, not \"one\"\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.err);
    std::vector<std::string> words{"map", "@d.img", "@z.png"};
    words.insert(words.end(), row.words.begin(), row.words.end());
    ToolRun z = run_tool(dir, words);
    EXPECT_EQ(z.status, 2);
    EXPECT_EQ(z.err.substr(0, z.err.find('\n') + 1), row.err);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "z.png"));
}

TEST(DiskMap, UnformattedDiskWithADriveFault) {
  TempDir dir;
  make_image(dir / "n.img", 3, 2);
  add_defect(dir / "n.img", 1, 1, kAllSectors, DefectKind::abort);
  set_fault(dir / "n.img", DriveFault::not_ready);
  ASSERT_EQ(run_tool(dir, {"map", "@n.img", "@m.png"}).status, 0);
  const Picture p = decode(dir / "m.png");
  const MapLayout m = map_layout(Geometry{3, 2});
  EXPECT_EQ(cell(p, m, 0, 0, 0), thirds(kUnformatted, kUnformatted, kUnformatted));
  for (int s = 0; s < 17; ++s) EXPECT_EQ(cell(p, m, 1, 1, s), thirds(kDarkGrey, kUnformatted, kUnformatted));
  // The striped frame round the whole picture.
  for (auto [x, y] : {std::pair{0, 0}, {p.w - 1, p.h - 1}, {p.w / 2, 2}, {2, p.h / 2}})
    EXPECT_THAT(hex(p.at(x, y)), ::testing::AnyOf(hex(kVermillion), hex(kBlack)));
  ASSERT_EQ(run_tool(dir, {"fault", "@n.img", "none"}).status, 0);
  ASSERT_EQ(run_tool(dir, {"map", "@n.img", "@m.png", "--force"}).status, 0);
  EXPECT_EQ(hex(decode(dir / "m.png").at(0, 0)), hex(kBackground));
}

TEST(DiskMap, Refusals) {
  TempDir dir;
  make_image(dir / "a.img", 2, 2);
  std::ofstream(dir / "old.png") << "kept";
  struct Row {
    std::vector<std::string> words;
    int status;
    const char* err;
  };
  const Row rows[] = {
      {{"map", "@none.img", "@m.png"}, 1, "none.img: no such disk image"},
      {{"map", "@a.img", "@nowhere/m.png"}, 1, "nowhere/m.png: cannot create: No such file or directory"},
      {{"map", "@a.img", "@old.png"}, 1, "old.png: already exists (--force replaces it)"},
      {{"map", "@a.img", "@a.img.json", "--force"}, 1, "a.img.json: is "},
      {{"map", "@a.img"}, 2, "OUT is required"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.words[1] + " " + (row.words.size() > 2 ? row.words[2] : ""));
    ToolRun r = run_tool(dir, row.words);
    EXPECT_EQ(r.status, row.status);
    EXPECT_THAT(r.err, HasSubstr(row.err));
    if (row.status == 1) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
  std::ifstream in(dir / "old.png");
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "kept");
  {
    ChipRig rig({dir / "a.img"});
    ToolRun r = run_tool(dir, {"map", "@a.img", "@m.png"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("a.img: in use by another process"));
  }
  // A folder that cannot be written.
  std::filesystem::create_directory(dir / "ro");
  std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (::geteuid() != 0) {
    ToolRun r = run_tool(dir, {"map", "@a.img", "@ro/m.png"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("ro/m.png: cannot create: Permission denied"));
  }
  std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_all);
  EXPECT_FALSE(std::filesystem::exists(dir / "m.png"));
}

} // namespace
} // namespace rz::test
