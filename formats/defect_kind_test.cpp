// The defect kinds' names as the image tool takes them and the
// description file stores them.
#include "formats/defect_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace rz::test {
namespace {

// Kind names as the tool takes them and the description stores them:
// joined kinds in bit order, the number of the one that takes one.
TEST(DefectNames, ParseAndPrintBackInTheirOrder) {
  using K = DefectKind;
  struct Row {
    const char* text;
    bool ok;
    K kind;
    int param;
    const char* printed; // how it prints back
  };
  const Row rows[] = {
      {"no-id", true, K::no_id, 0, "no-id"},
      {"no-dam+no-id", true, K::no_id | K::no_dam, 0, "no-id+no-dam"},
      {"intermittent:3", true, K::intermittent, 3, "intermittent:3"},
      {"partial:0", true, K::partial, 0, "partial:0"},
      {"uncorrectable+partial:12", true, K::uncorrectable | K::partial, 12, "uncorrectable+partial:12"},
      {"none", true, K::none, 0, "none"},
      {"intermittent", false, K::none, 0, ""},
      {"no-id:3", false, K::none, 0, ""},
      {"intermittent:3+partial:4", false, K::none, 0, ""},
      {"no-id+no-id", false, K::none, 0, ""},
      {"no-id+", false, K::none, 0, ""},
      {"none+no-id", false, K::none, 0, ""},
      {"partial:x", false, K::none, 0, ""},
      {"partial:65536", false, K::none, 0, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    uint16_t param = 0;
    auto k = parse_defect(r.text, &param);
    ASSERT_EQ(k.has_value(), r.ok);
    if (!r.ok) continue;
    EXPECT_EQ(*k, r.kind);
    EXPECT_EQ(param, r.param);
    EXPECT_EQ(defect_name(*k, param), r.printed);
  }
}

// The description reader refuses any string longer than the longest
// name: that name must parse, and nothing longer may.
TEST(DefectNames, NoneParsesLongerThanTheLongest) {
  const std::string longest = "uncorrectable+correctable+no-id+no-dam+abort+write-fault+intermittent:00255";
  ASSERT_TRUE(parse_defect(longest));
  EXPECT_EQ(longest.size(), kLongestDefectName);
  for (const std::string& longer : {longest + "0", longest + "+partial:1", longest + "+abort", "partial:1+" + longest})
    EXPECT_FALSE(parse_defect(longer)) << longer;
}

} // namespace
} // namespace rz::test
