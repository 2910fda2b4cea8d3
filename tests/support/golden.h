// Golden transcripts: a file of directives and exact texts that runs the
// real program as a child process and compares its standard output,
// standard error and exit status. The format is in tests/golden/README.md.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/child.h"

namespace rz::test {

struct Transcript {
  struct Item {
    std::string directive; // "sh", "args", "stdin", "stdout", ... without @
    std::string arg;       // the rest of the directive line
    std::string text;      // a text section's bytes, escapes undone
    int line = 0;          // where the directive is, for messages
    std::vector<std::string> includes; // shared pieces spliced into the text, in order
  };
  std::vector<std::string> header; // lines before the first directive
  std::vector<Item> items;
};

// Escapes: \a BEL, \r CR, \\ backslash, \@ an at sign; a backslash at the
// very end of a line means the line has no line end. Everything else is
// literal.
std::string unescape(const std::string& line, bool* noeol);
// The lines a text section is written as (the inverse of the above).
std::vector<std::string> escape_lines(const std::string& text);

// A line "@include NAME" inside a text section splices in the lines of
// the shared piece NAME (a file of text-section lines in `shared`, by
// default tests/golden/shared), so that text many transcripts show (the
// banner, the help text) is written once.
bool parse_transcript(const std::string& content, Transcript* t, std::string* error,
                      const std::string& shared = "");
// Writes the transcript back, each shared piece again as its @include
// line wherever its text still stands in the section.
std::string format_transcript(const Transcript& t, const std::string& shared = "");

// What a transcript asks for, and what came of it.
struct GoldenOutcome {
  ChildResult result;
  std::string expected_out, expected_err, expected_status;
  std::string actual_status;      // "0", "2", "signal 2"
  std::vector<std::string> problems; // every mismatch, readably
};

// Runs the transcript file in a fresh temporary folder, the program given
// extra_args after the transcript's own (each only when not there). With
// update set, the expected sections are rewritten from what the program did.
GoldenOutcome run_transcript(const std::string& path, bool update, const std::vector<std::string>& extra_args = {});

// A line diff of two texts, escaped as in transcripts: "-" expected,
// "+" actual, "  " context.
std::string line_diff(const std::string& expected, const std::string& actual);

} // namespace rz::test
