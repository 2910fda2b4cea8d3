// The progress line of a prepare run on a terminal: the step, the logical
// unit, the cylinder of all, the time gone and the emulated drive's time.
// It follows the dialogue's own progress output ("Formatting logical
// drive", "Checking pattern", "Cyl:"), so it shows what the session does.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "prepare/answers.h"
#include "prepare/plan.h"

namespace rz {

// What the progress line shows, as worked out from the session's output.
struct ProgressView {
  std::string step;
  int unit = -1;   // -1: no unit yet
  int pass = 0;    // the write check's pattern, 1 to 4; 0: none
  int cyl = -1;    // -1: no cylinder yet
  int cylinders = 0;
  double done = -1; // fraction of the step, or below 0 when unknown
  int64_t elapsed_ns = 0, drive_ns = 0;
};

// One line, without line end: "FORMAT ALL  unit 1  cyl 123/306
// [######------]  0:00:05  drive 0:01:10".
std::string progress_line(const ProgressView& v);

// The progress line, rewritten as the session's output moves it on.
class Progress : public SessionWatch {
 public:
  // drive_ns: the emulated drive's time so far; sink: the terminal.
  Progress(const Plan& plan, std::function<int64_t()> drive_ns, std::function<void(std::string_view)> sink);
  void step(const std::string& name) override;
  void output(std::string_view text) override;
  // Clears the line, leaving the cursor at its start.
  void done();

 private:
  void segment(std::string_view seg);
  double fraction() const;
  void render();

  const Plan& plan_;
  std::function<int64_t()> drive_ns_;
  std::function<void(std::string_view)> sink_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  ProgressView v_;
  int walk_ = 0; // the write check's walk of the unit, 0 to 7
  std::string seg_, shown_;
};

} // namespace rz
