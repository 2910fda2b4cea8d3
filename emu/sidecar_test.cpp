// Descriptions that are valid JSON but not of the format: each is refused
// at the first value that does not fit, with one line saying what.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "emu/sidecar.h"
#include "emu/sidecar_plain.h"

namespace rz::test {
namespace {

// Lies on the disk of kText, whose cylinders run from 0 to 2; a row that turns cylinder 1 into 3
// puts it just past the end.
const std::string kDefect = R"({"cylinder":1,"head":0,"sector":4,"kind":"no-id"})";
const std::string kText = R"({"rivuzaz-disk":1,"cylinders":3,"heads":2,"sectors":17,"sector_size":512,)"
                          R"("removable":false,"fault":"none","defects":[)" + kDefect + "]}";

// A defect's text with another kind.
std::string edit_kind(const std::string& defect, const std::string& kind) {
  // The 8 is the length of "kind":" with its quotes, so `at` is the first character of the kind
  // and the next quote found is the closing one. The defect must have a kind written without
  // spaces.
  const size_t at = defect.find("\"kind\":\"") + 8;
  return defect.substr(0, at) + kind + defect.substr(defect.find('"', at));
}

// kText with its first `from` made `to`.
std::string edit(const std::string& from, const std::string& to) {
  std::string t = kText;
  // Only the first match changes, so `from` has to be distinct enough: "head":0 with its closing
  // quote does not match the "heads" that stands earlier.
  const size_t at = t.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // The expectation above marks the test failed but goes on, and replace() would throw at npos;
  // the unedited text is returned instead.
  return at == std::string::npos ? t : t.replace(at, from.size(), to);
}

// Each character as a \uXXXX escape.
std::string escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    // Room for the six characters of an escape and the final zero. This holds for ASCII: where
    // char is signed, a negative one would widen to eight hex digits and be cut.
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\u%04x", unsigned(c));
    out += hex;
  }
  return out;
}

TEST(SidecarShapes, WhatTheFormatLacksIsRefusedByName) {
  // 75 characters, the most a name may have; one more 0 makes the 76 of the refusals below. With
  // each character escaped it takes 6 * 75 = 450 bytes of text, 452 with its quotes, and must
  // still be accepted.
  const std::string longest = "uncorrectable+correctable+no-id+no-dam+abort+write-fault+intermittent:00255";
  // 2 + 450 = 452 bytes, as long as the escaped kind with its quotes. It passes the length limit
  // and is then refused as a fraction; with one more 0 the length is refused first.
  const std::string digits = "1." + std::string(450, '0'); // the longest token the reader lets through
  // Grows by three characters a round and stops at 453, or 455 with the quotes, past the limit of
  // 452. If a comma or an escaped quote restarted the count, no run would get that long and the
  // text would pass.
  std::string separators; // inside a string they end no token
  while (separators.size() < 451) separators += ",\\\"";
  struct Row {
    const char* name;
    std::string text;
    std::string error; // empty: accepted
  };
  // The byte in a length error counts from 1 and is where the token starts, not where it passes
  // the limit. The text up to and including "cylinders": is 30 bytes, so its value is at byte 31;
  // 99 bytes come before the value of "fault", which makes 100.
  const Row rows[] = {
      {"as made", kText, ""},
      {"an unknown field", edit("\"heads\"", "\"colour\":1,\"heads\""), "unknown field \"colour\""},
      {"an unknown defect field", edit("\"head\":0", "\"head\":0,\"note\":\"x\""), "unknown defect field \"note\""},
      {"a name in a whole number's place", edit("\"heads\":2", "\"heads\":\"2\""), "\"heads\" must be a whole number"},
      {"a fraction", edit("\"cylinders\":3", "\"cylinders\":3.0"), "\"cylinders\" must be a whole number"},
      {"a list in a whole number's place", edit("\"sectors\":17", "\"sectors\":[17]"),
       "\"sectors\" must be a whole number"},
      {"a number for the flag", edit("false", "0"), "\"removable\" must be true or false"},
      {"null for the fault", edit("\"none\"", "null"), "\"fault\" must be a name in quotes"},
      {"an object for the list", edit("[" + kDefect + "]", "{}"), "\"defects\" must be a list"},
      {"a list in the list", edit("[" + kDefect, "[[" + kDefect + "]"), "a defect must be an object"},
      {"a number in the list", edit("[" + kDefect, "[7"), "a defect must be an object"},
      {"an object for a sector", edit("\"sector\":4", "\"sector\":{}"), "\"sector\" must be a whole number or \"all\""},
      {"an object in a defect's kind", edit("\"no-id\"", "{\"kind\":\"no-id\"}"), "\"kind\" must be a name in quotes"},
      {"a list for the whole", "[" + kText + "]", "not a disk description"},
      {"a number for the whole", "7", "not a disk description"},
      {"the longest kind", edit("no-id", longest), ""},
      {"the longest kind, every character escaped", edit("no-id", escaped(longest)), ""},
      {"a kind one longer", edit("no-id", longest + "0"), "a name of 76 characters, longer than any a description holds"},
      {"a field name one longer", edit("\"heads\"", "\"" + std::string(76, 'h') + "\":1,\"heads\""),
       "a name of 76 characters, longer than any a description holds"},
      {"the longest number", edit("\"cylinders\":3", "\"cylinders\":" + digits), "\"cylinders\" must be a whole number"},
      {"a number one longer", edit("\"cylinders\":3", "\"cylinders\":" + digits + "0"),
       "a string or number at byte 31 is longer than any a description holds"},
      {"separators and escaped quotes in a string", edit("\"none\"", "\"" + separators + "\""),
       "a string or number at byte 100 is longer than any a description holds"},
      {"a string one longer", edit("\"none\"", "\"" + std::string(451, 'x') + "\""),
       "a string or number at byte 100 is longer than any a description holds"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    DiskSpec spec;
    // The whole message is compared, so a change of wording in the reader has to be made in the
    // rows too. The spec is new for each row, and nothing carries over from the one before.
    EXPECT_EQ(decode_sidecar(r.text, &spec), r.error);
  }
}

// The quick reading takes the text the programs write and nothing that
// could mean something else; what it takes reads the same in full.
TEST(SidecarShapes, TheQuickReadingTakesThePlainFormOnly) {
  DiskSpec made;
  made.geometry = {3, 2};
  made.removable = true;
  // One defect on each of the three cylinders: a whole track, a single sector, and a combined kind
  // with further values, so that the written form is tried with more than the plainest defect.
  for (const Defect& d : {Defect{0, 1, kAllSectors, DefectKind::abort}, Defect{1, 0, 4, DefectKind::no_id},
                          Defect{2, 1, 16, DefectKind::intermittent | DefectKind::no_dam, 2, 3}})
    set_defect(made, d);
  const std::string all = R"({"cylinder":1,"head":1,"sector":"all","kind":"partial:3","count":1})";
  struct Row {
    const char* name;
    std::string text;
    bool quick;
  };
  const Row rows[] = {
      {"as written", encode_sidecar(made), true},
      {"on one line", kText, true},
      {"no defects", edit("[" + kDefect + "]", "[ ]"), true},
      {"a whole track and a count", edit(kDefect, kDefect + "," + all), true},
      // The kind before is taken whole or not at all.
      {"a kind the one before begins",
       edit(kDefect, edit_kind(kDefect, "partial:1") + "," + edit_kind(all, "partial:13")), true},
      {"the kind the one before is", edit(kDefect, edit_kind(kDefect, "partial:3") + "," + all), true},
      {"fields in another order", edit(R"("cylinders":3,"heads":2)", R"("heads":2,"cylinders":3)"), true},
      {"defect fields in another order", edit(R"("cylinder":1,"head":0)", R"("head":0,"cylinder":1)"), true},
      {"the defects before a field", edit(R"("fault":"none","defects":[)" + kDefect + "]",
                                          R"("defects":[)" + kDefect + R"(],"fault":"none")"), false},
      {"a field twice", edit(R"("heads":2)", R"("heads":3,"heads":2)"), false},
      {"a defect field twice", edit(R"("head":0)", R"("head":1,"head":0)"), false},
      {"an escape in a kind", edit("no-id", R"(no\u002did)"), false},
      {"a leading zero", edit(R"("head":0)", R"("head":00)"), false},
      {"minus zero", edit(R"("head":0)", R"("head":-0)"), false},
      {"an exponent", edit(R"("cylinder":1)", R"("cylinder":1e0)"), false},
      {"a long number", edit(R"("cylinder":1)", R"("cylinder":0000000001)"), false},
      {"a defect off the disk", edit(R"("cylinder":1)", R"("cylinder":3)"), false},
      {"sector -1", edit(R"("sector":4)", R"("sector":-1)"), false},
      {"a count on a kind without one", edit(R"("no-id")", R"("no-id","count":1)"), false},
      {"no kind", edit(R"(,"kind":"no-id")", ""), false},
      {"a field missing", edit(R"("removable":false,)", ""), false},
      {"a byte after the end", kText + std::string("\n\0", 2), false},
      {"another version", edit(R"("rivuzaz-disk":1)", R"("rivuzaz-disk":2)"), false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Takes the string by its size, so the zero byte that ends one of the rows is part of the
    // text.
    std::stringbuf buf(r.text);
    DiskSpec quick;
    DefectMap quick_defects;
    ASSERT_EQ(read_plain_sidecar(buf, &quick, &quick_defects), r.quick);
    // A refused row has nothing to compare, since both results are left as they were.
    if (!r.quick) continue;
    // A stream of its own, because the quick reading has already used up buf.
    std::istringstream in(r.text);
    DiskSpec full;
    DefectMap full_defects;
    ASSERT_EQ(decode_sidecar_full(in, &full, &full_defects), "");
    EXPECT_EQ(quick.geometry, full.geometry);
    EXPECT_EQ(quick.removable, full.removable);
    EXPECT_EQ(quick.fault, full.fault);
    // Compared through the separate maps: the quick reading leaves the list inside the spec empty.
    EXPECT_EQ(quick_defects.list(), full_defects.list());
  }
  DiskSpec back;
  // The way there and back through the public calls, where the defects do arrive inside the spec.
  ASSERT_EQ(decode_sidecar(encode_sidecar(made), &back), "");
  EXPECT_EQ(back.defects, made.defects);
}

} // namespace
} // namespace rz::test
