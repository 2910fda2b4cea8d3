#include "platform/line_editor.h"

#include <histedit.h>

#include <cctype>
#include <cerrno>
#include <cstdio>

namespace rz {
namespace {

constexpr int kHistorySize = 100;

LineEditor* self(EditLine* e) {
  void* p = nullptr;
  el_get(e, EL_CLIENTDATA, &p);
  return static_cast<LineEditor*>(p);
}

} // namespace

LineEditor::LineEditor(std::vector<std::string> words, std::string history_prompt)
    : words_(std::move(words)), history_prompt_(std::move(history_prompt)) {
  el_ = el_init("rivuzaz", stdin, stdout, stderr);
  hist_ = history_init();
  HistEvent ev;
  history(hist_, &ev, H_SETSIZE, kHistorySize);
  el_set(el_, EL_CLIENTDATA, this);
  el_set(el_, EL_EDITOR, "emacs");
  el_set(el_, EL_PROMPT, &LineEditor::prompt_of);
  el_set(el_, EL_HIST, history, hist_);
  // The wide forms: the narrow ones keep converted copies of the names
  // that el_end never frees.
  el_wset(el_, EL_ADDFN, L"rz-complete", L"complete a command word", &LineEditor::on_tab);
  el_wset(el_, EL_BIND, L"^I", L"rz-complete", nullptr);
}

LineEditor::~LineEditor() {
  if (el_) el_end(el_);
  if (hist_) history_end(hist_);
}

const char* LineEditor::prompt_of(EditLine* e) { return self(e)->prompt_.c_str(); }

unsigned char LineEditor::on_tab(EditLine* e, int) {
  const LineInfo* li = el_line(e);
  std::string before(li->buffer, li->cursor);
  // Only the command word, at the start of the line, is completed.
  if (before.find_first_of(" \t") != std::string::npos) return CC_REFRESH_BEEP;
  std::string rest = self(e)->complete(before);
  if (rest.empty()) return CC_REFRESH_BEEP;
  el_insertstr(e, rest.c_str());
  return CC_REFRESH;
}

std::string LineEditor::complete(const std::string& typed) const {
  if (typed.empty()) return {};
  const std::string* found = nullptr;
  for (const std::string& w : words_) {
    if (w.size() < typed.size()) continue;
    bool fits = true;
    for (size_t i = 0; i < typed.size() && fits; ++i)
      fits = std::toupper(static_cast<unsigned char>(typed[i])) == std::toupper(static_cast<unsigned char>(w[i]));
    if (!fits) continue;
    if (found) return {};
    found = &w;
  }
  if (!found) return {};
  std::string rest = found->substr(typed.size());
  if (std::islower(static_cast<unsigned char>(typed.back())))
    for (char& c : rest) c = char(std::tolower(static_cast<unsigned char>(c)));
  return rest;
}

int LineEditor::read(const std::string& prompt, std::string* line) {
  prompt_ = prompt;
  int n = 0;
  errno = 0;
  const char* got = el_gets(el_, &n);
  if (!got || n <= 0) return errno == EINTR ? -1 : 0;
  line->assign(got, size_t(n));
  if (prompt == history_prompt_ && line->find_first_not_of(" \t\n") != std::string::npos) {
    HistEvent ev;
    std::string entry = *line;
    if (!entry.empty() && entry.back() == '\n') entry.pop_back();
    history(hist_, &ev, H_ENTER, entry.c_str());
  }
  return 1;
}

} // namespace rz
