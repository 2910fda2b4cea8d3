// map: the picture decoded by libpng and read at the cells of the
// defects, the flagged IDs, the listed sectors and a clean sector; the
// boundaries, a fault, and the refusals.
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

TEST(DiskMap, UnformattedDiskWithADriveFault) {
  TempDir dir;
  make_image(dir / "n.img", 3, 2);
  add_defect(dir / "n.img", 1, 1, kAllSectors, DefectKind::abort);
  set_fault(dir / "n.img", DriveFault::not_ready);
  ASSERT_EQ(run_tool(dir, {"map", "@n.img", "@m.png"}).status, 0);
  const Picture p = decode(dir / "m.png");
  const MapLayout m = map_layout({3, 2});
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
