// Runs every transcript in tests/golden against the real program, and
// tests the transcript format and the child-process runner under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/golden.h"
#include "tests/support/session.h"

namespace rz::test {
namespace {

std::vector<std::string> transcripts() {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(std::string(kSourceDir) + "/tests/golden", ec))
    if (e.path().extension() == ".t") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, Transcript) {
  const char* upd = std::getenv("GOLDEN_UPDATE");
  bool update = upd && std::string(upd) == "1";
  GoldenOutcome g = run_transcript(GetParam(), update);
  if (update) {
    std::printf("rewrote %s: review the change before committing it\n", GetParam().c_str());
    return;
  }
  for (const auto& p : g.problems) ADD_FAILURE() << GetParam() << ": " << p;
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = std::filesystem::path(info.param).stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Files, Golden, ::testing::ValuesIn(transcripts()), test_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Golden);

// Every transcript again with the drive busy as long as a real one would
// be: a session says the same whatever the drive's speed, as long as the
// waits cover it.
class GoldenRealTiming : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenRealTiming, Transcript) {
  GoldenOutcome g = run_transcript(GetParam(), false, {"--real-timing"});
  for (const auto& p : g.problems) ADD_FAILURE() << GetParam() << ": " << p;
}

INSTANTIATE_TEST_SUITE_P(Files, GoldenRealTiming, ::testing::ValuesIn(transcripts()), test_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GoldenRealTiming);

// Without transcripts the suite above has no test at all, which would
// pass as "none failed".
TEST(GoldenFiles, ThereAreTranscriptsToRun) {
  EXPECT_FALSE(transcripts().empty()) << "no *.t file in " << kSourceDir << "/tests/golden";
}

TEST(TranscriptFormat, EscapesRoundTrip) {
  const std::string texts[] = {
      "",         "\n",          "Cmd: ",          "a\nb\n",        "\aCommand error\n",
      "x\\y\n",   "ends in \\",  "@at the start\n", "mid@dle\n",    "\r\n\t tab\n",
      "\n\n\n",   "\\a literal\n",
  };
  for (const auto& text : texts) {
    std::string back;
    for (const auto& line : escape_lines(text)) {
      bool noeol = false;
      back += unescape(line, &noeol);
      if (!noeol) back += '\n';
    }
    EXPECT_EQ(back, text) << line_diff(text, back);
  }
}

TEST(TranscriptFormat, SectionsHoldExactBytes) {
  const std::string file =
      "A header line.\n"
      "@args --disk0 d.img\n"
      "@stdin\n"
      "exit\n"
      "@stdout\n"
      "\n"
      "Cmd: \\\n"
      "@stderr\n"
      "\\aCommand error\n"
      "\\@ not a directive\n"
      "@status 0\n";
  Transcript t;
  std::string error;
  ASSERT_TRUE(parse_transcript(file, &t, &error)) << error;
  ASSERT_EQ(t.items.size(), 5u);
  EXPECT_EQ(t.header, std::vector<std::string>{"A header line."});
  EXPECT_EQ(t.items[0].arg, "--disk0 d.img");
  EXPECT_EQ(t.items[1].text, "exit\n");
  EXPECT_EQ(t.items[2].text, "\nCmd: ");
  EXPECT_EQ(t.items[3].text, "\aCommand error\n@ not a directive\n");
  EXPECT_EQ(t.items[4].arg, "0");
  EXPECT_EQ(format_transcript(t), file);
}

// A shared piece is spliced into its section and written back as its
// @include line; a changed text loses the line, not the text.
TEST(TranscriptFormat, SharedPiecesAreSplicedInAndWrittenBack) {
  TempDir shared;
  write_file(shared / "greet", "hello\n\\aworld\n");
  const std::string file = "@stdout\nbefore\n@include greet\nafter\\\n@status 0\n";
  Transcript t;
  std::string error;
  ASSERT_TRUE(parse_transcript(file, &t, &error, shared.path())) << error;
  EXPECT_EQ(t.items[0].text, "before\nhello\n\aworld\nafter");
  EXPECT_EQ(format_transcript(t, shared.path()), file);
  t.items[0].text = "before\nhello\nthere\nafter";
  EXPECT_EQ(format_transcript(t, shared.path()), "@stdout\nbefore\nhello\nthere\nafter\\\n@status 0\n");
}

TEST(TranscriptFormat, Errors) {
  const char* bad[] = {"@bogus\n", "@status 0\nstray text\n", "@include banner\n", "@stdout\n@include nothing\n",
                       "@stdout\n@include ../x\n"};
  for (const char* file : bad) {
    Transcript t;
    std::string error;
    EXPECT_FALSE(parse_transcript(file, &t, &error)) << file;
    EXPECT_NE(error.find("line "), std::string::npos) << error;
  }
}

TEST(LineDiff, MarksOnlyWhatChanged) {
  EXPECT_EQ(line_diff("a\nb\nc\n", "a\nB\nc\n"), "  a\n- b\n+ B\n  c\n");
  EXPECT_EQ(line_diff("x\n", "x\n\a"), "  x\n+ \\a\\\n");
}

TEST(RunChild, CapturesBothStreamsAndTheStatus) {
  ChildResult r = run_shell("read a; echo \"out $a\"; echo err >&2; exit 3", "", {});
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "out \n");
  EXPECT_EQ(r.err, "err\n");
}

TEST(RunChild, StepsWaitForTheirTextAndSendSigint) {
  ChildSpec c;
  c.program = "/bin/sh";
  c.args = {"-c", "trap 'echo got-int' INT; echo ready; read a; echo \"line $a\"; "
                        "while ! read b; do :; done; echo \"line $b\""};
  c.steps = {{"ready\n", false, "one\n"}, {"line one\n", true, ""}, {"got-int\n", false, "two\n"}};
  ChildResult r = run_child(c);
  EXPECT_EQ(r.steps_done, 3);
  EXPECT_EQ(r.status, 0) << r.describe();
  EXPECT_EQ(r.out, "ready\nline one\ngot-int\nline two\n");
}

TEST(RunChild, AHungChildIsKilledAtItsTimeLimit) {
  ChildSpec c;
  c.program = "/bin/sh";
  c.args = {"-c", "echo started; exec sleep 600"};
  c.time_limit_seconds = 1;
  ChildResult r = run_child(c);
  EXPECT_TRUE(r.timed_out);
  EXPECT_FALSE(r.exited);
  EXPECT_EQ(r.out, "started\n");
}

TEST(RunChild, ADeadChildDoesNotEndTheTestWithSigpipe) {
  ChildSpec c;
  c.program = "/bin/sh";
  c.args = {"-c", "exit 0"};
  c.input = std::string(1 << 20, 'x');
  ChildResult r = run_child(c);
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0);
}

} // namespace
} // namespace rz::test
