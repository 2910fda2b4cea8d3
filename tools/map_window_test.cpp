// The ranges of map --cylinders and --heads: what parses, and what a disk
// refuses.
#include <gtest/gtest.h>

#include "tools/map_window.h"
#include "tools/tool_fail.h"

namespace rz {
namespace {

// Checks the form alone, with no disk involved: a refused text gives nullopt, not an exception.
TEST(MapWindow, ParsesRanges) {
  struct Row {
    const char* text;
    std::optional<Span> want;
  };
  // Leading zeros stay decimal, so "0007-0010" is 7 to 10. "99999" fails for having five digits,
  // and blanks and plus signs are not skipped.
  const Row rows[] = {
      {"0-614", Span{0, 614}}, {"100-199", Span{100, 199}}, {"7", Span{7, 7}},   {"3-3", Span{3, 3}},
      {"0007-0010", Span{7, 10}}, {"9-3", std::nullopt},    {"5-", std::nullopt}, {"-5", std::nullopt},
      {"", std::nullopt},      {"-", std::nullopt},        {"1-2-3", std::nullopt}, {"a-b", std::nullopt},
      {"1 -2", std::nullopt},  {"+1-2", std::nullopt},     {"99999", std::nullopt}, {"0x10", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(parse_span(row.text), row.want);
  }
}

// On 615 cylinders and 4 heads, first the windows that fit and then the refusals with their full
// messages.
TEST(MapWindow, TheDiskBoundsTheWindow) {
  const Geometry g{615, 4};
  const MapWindow all = map_window(g, std::nullopt, std::nullopt);
  EXPECT_EQ(all.cyls, (Span{0, 614}));
  EXPECT_EQ(all.heads, (Span{0, 3}));
  EXPECT_TRUE(all.whole_of(g));
  const MapWindow part = map_window(g, "600-614", "2");
  EXPECT_EQ(part.cyls, (Span{600, 614}));
  EXPECT_EQ(part.heads, (Span{2, 2}));
  EXPECT_FALSE(part.whole_of(g));

  struct Row {
    std::optional<std::string> cyls, heads;
    const char* why;
  };
  // Cylinder 615 and head 4 are each the first number past the end. The last row shows that an
  // option given as empty text is an error, unlike one not given.
  const Row rows[] = {
      {"600-615", std::nullopt, "--cylinders 600-615: this disk has cylinders 0 to 614"},
      {std::nullopt, "0-4", "--heads 0-4: this disk has heads 0 to 3"},
      {"10-2", std::nullopt, "--cylinders must be A-B (A no more than B) or N, not \"10-2\""},
      {std::nullopt, "", "--heads must be A-B (A no more than B) or N, not \"\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    try {
      map_window(g, row.cyls, row.heads);
      // Reached only when nothing was thrown. It records the failure without ending the test, so
      // the remaining rows still run.
      ADD_FAILURE() << "taken";
    } catch (const Usage& u) {
      EXPECT_EQ(u.why, row.why);
    }
  }
}

} // namespace
} // namespace rz
