// Line editing at a terminal (libedit): the cursor keys, Backspace, a
// history of the commands typed, and Tab completing a command word.
#pragma once

#include <string>
#include <vector>

struct editline;
struct history;

namespace rz {

// One terminal's editor; StdConsole makes it only when input and output are a terminal.
class LineEditor {
 public:
  // words: what Tab completes the first word of a line to; a line read
  // at the prompt `history_prompt` goes into the history.
  LineEditor(std::vector<std::string> words, std::string history_prompt);
  ~LineEditor();
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // Reads one line with `prompt` shown before it: 1 and the line with its
  // line end in *line, 0 at the end of input, -1 when the read was
  // interrupted by a signal.
  int read(const std::string& prompt, std::string* line);

  // The completion of the first word `typed` (any case): the characters
  // to add, in the case of its last letter, or empty when none or several
  // words fit.
  std::string complete(const std::string& typed) const;

 private:
  static const char* prompt_of(editline* e);
  static unsigned char on_tab(editline* e, int ch);

  std::vector<std::string> words_;
  std::string history_prompt_;
  std::string prompt_;
  editline* el_ = nullptr;
  history* hist_ = nullptr;
};

} // namespace rz
