#include "base/notes.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "base/conutil.h"
#include "platform/console.h"

namespace rz {

void notef(BaseState& st, const char* fmt, ...) {
  va_list ap, again;
  va_start(ap, fmt);
  va_copy(again, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string text(n > 0 ? size_t(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, fmt, again);
  va_end(again);
  if (st.holdnotes)
    st.notes.push_back(std::move(text));
  else
    errf(st, "%s", text.c_str());
}

// Written directly: this runs on the way out of the program too, where a
// pending break must not turn the end into an unwind.
void shownotes(BaseState& st) {
  st.holdnotes = false;
  std::vector<std::string> held;
  held.swap(st.notes);
  for (const std::string& line : held) st.con->err(line);
}

} // namespace rz
