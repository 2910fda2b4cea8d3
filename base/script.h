// A scripted session: answers echoed after their prompts (--echo), and
// under --strict the end at the first question or error message that a
// script cannot have planned for.
//
// The end under --strict comes in steps. An error message (a line on
// standard error that begins with the bell) leaves the session going
// until its report is out: the next output or read then stops it, named
// by that message. A question that comes only after a failure (a retry,
// going on after a failed restore, another cartridge) is shown but not
// read: the session stops there, named by the question, and the caller
// takes its answer as declined; the next output or read after that
// unwinds to the recovery point, where the session ends as at the end of
// its input. Nothing is read after the stop.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/state.h"

namespace rz {

// The exit status of a session that --strict stopped.
constexpr int kStrictStatus = 4;

// Called by every console output and read (reading true) before it: the
// unwind of a pending stop (Unwind{3}).
void scriptpoll(BaseState& st, bool reading);
// Called by errf with each text it wrote.
void scripterr(BaseState& st, std::string_view text);
// The echo of a line that getline has read (n bytes, the line end not
// among them).
void scriptecho(BaseState& st, const char* line, size_t n);

// For a question a script cannot have planned for: true when it must not
// be read. The question with its default is then written and its line
// ended; the caller goes on as for a declined answer.
bool unplanned(BaseState& st, const char* question, const char* dflt);
// yesno for such a question: 0 without reading when it must not be read.
int yesnou(BaseState& st, const char* question);

// True once --strict has stopped the session; the status it ends with is
// then kStrictStatus whatever the way out.
bool scriptstopped(const BaseState& st);
// The exit status to end with: status, or kStrictStatus once stopped.
int scriptstatus(const BaseState& st, int status);

} // namespace rz
