#include "platform/line_editor.h"

#include <gtest/gtest.h>

namespace rz {
namespace {

TEST(LineEditor, TabCompletesOneCommandWordInTheCaseTyped) {
  LineEditor ed({"BADSECTOR", "CHANGE", "CLEARAST", "WRTCHK", "RDCHK"}, "Cmd: ");
  struct Row {
    const char* typed;
    const char* added;
  };
  const Row rows[] = {
      {"WRT", "CHK"}, {"wrt", "chk"}, {"Wr", "tchk"}, {"C", ""}, {"CL", "EARAST"},
      {"WRTCHK", ""}, {"X", ""},      {"", ""},       {"WRTCHKS", ""},
  };
  for (const Row& r : rows) EXPECT_EQ(ed.complete(r.typed), r.added) << r.typed;
}

} // namespace
} // namespace rz
