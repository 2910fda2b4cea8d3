#include "base/script.h"

#include <string>

#include "base/conutil.h"
#include "base/unwind.h"
#include "platform/console.h"

namespace rz {
namespace {

// How far a session under --strict is from its end.
enum : uint8_t {
  kGoing,    // nothing unplanned yet
  kPending,  // an error message is out; the next output or read stops
  kStopping, // stopped at a question, its declined answer being acted on
  kEnded,    // unwound: the session is ending, nothing more is read
};

// The text a stop is named by: its first line, without bells and the
// line ends in front.
std::string named(std::string_view text) {
  while (!text.empty() && (text.front() == '\a' || text.front() == '\n')) text.remove_prefix(1);
  return std::string(text.substr(0, text.find('\n')));
}

void stopnote(BaseState& st, std::string_view text) {
  st.con->err("rivuzaz: --strict: stopped at \"" + named(text) + "\"\n");
}

} // namespace

void scriptpoll(BaseState& st, bool reading) {
  if (!st.script.strict) return;
  switch (st.strictstep) {
  case kPending:
    stopnote(st, st.stricterr);
    [[fallthrough]];
  case kStopping:
    st.strictstep = kEnded;
    st.conend = true; // the end of the session reads as the end of its input
    throw Unwind{3};
  case kEnded:
    if (reading) st.conend = true;
    return;
  default:
    return;
  }
}

void scripterr(BaseState& st, std::string_view text) {
  if (!st.script.strict || st.strictstep != kGoing || text.empty() || text.front() != '\a') return;
  st.strictstep = kPending;
  st.stricterr = std::string(text);
}

void scriptecho(BaseState& st, const char* line, size_t n) {
  if (!st.script.echo) return;
  std::string text(line, n);
  text += '\n';
  st.con->out(text);
}

bool unplanned(BaseState& st, const char* question, const char* dflt) {
  if (!st.script.strict) return false;
  std::string text = question;
  text += dflt ? std::string(" [") + dflt + "]: \n" : std::string(": \n");
  st.con->out(text);
  if (st.strictstep == kGoing || st.strictstep == kPending) {
    st.strictstep = kStopping;
    stopnote(st, question);
  }
  return true;
}

int yesnou(BaseState& st, const char* question) { return unplanned(st, question, "NO") ? 0 : yesno(st, question); }

bool scriptstopped(const BaseState& st) { return st.strictstep == kStopping || st.strictstep == kEnded; }

int scriptstatus(const BaseState& st, int status) { return scriptstopped(st) ? kStrictStatus : status; }

} // namespace rz
