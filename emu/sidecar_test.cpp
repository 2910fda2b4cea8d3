// Descriptions that are valid JSON but not of the format: each is refused
// at the first value that does not fit, with one line saying what.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "emu/sidecar.h"

namespace rz::test {
namespace {

const std::string kDefect = R"({"cylinder":1,"head":0,"sector":4,"kind":"no-id"})";
const std::string kText = R"({"rivuzaz-disk":1,"cylinders":3,"heads":2,"sectors":17,"sector_size":512,)"
                          R"("removable":false,"fault":"none","defects":[)" + kDefect + "]}";

// kText with its first `from` made `to`.
std::string edit(const std::string& from, const std::string& to) {
  std::string t = kText;
  const size_t at = t.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? t : t.replace(at, from.size(), to);
}

// Each character as a \uXXXX escape.
std::string escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\u%04x", unsigned(c));
    out += hex;
  }
  return out;
}

TEST(SidecarShapes, WhatTheFormatLacksIsRefusedByName) {
  const std::string longest = "uncorrectable+correctable+no-id+no-dam+abort+write-fault+intermittent:00255";
  const std::string digits = "1." + std::string(450, '0'); // the longest token the reader lets through
  std::string separators; // inside a string they end no token
  while (separators.size() < 451) separators += ",\\\"";
  struct Row {
    const char* name;
    std::string text;
    std::string error; // empty: accepted
  };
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
    EXPECT_EQ(decode_sidecar(r.text, &spec), r.error);
  }
}

} // namespace
} // namespace rz::test
