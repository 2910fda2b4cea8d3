/*
 * Reads the session's own output and redraws a one-line display from it. Text is cut into segments
 * at line ends; a segment that names a unit, a pattern or a cylinder updates the view, and the
 * view is then drawn with the two clocks and a bar. A new step clears what the view knew, so each
 * step's bar starts over.
 */
#include "prepare/progress.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "emu/machine.h"

namespace rz {
namespace {

constexpr int kBarWidth = 12;
constexpr int kWalks = 8; // the write check: four patterns, each written and read

// Blanks before the digits are skipped by strtol, so "Cyl:  12" gives 12; without digits v is left
// alone.
bool number_after(std::string_view seg, std::string_view prefix, int* v) {
  size_t at = seg.find(prefix);
  if (at == std::string_view::npos) return false;
  std::string rest(seg.substr(at + prefix.size()));
  char* end = nullptr;
  long n = std::strtol(rest.c_str(), &end, 10);
  if (end == rest.c_str()) return false;
  *v = int(n);
  return true;
}

} // namespace

std::string progress_line(const ProgressView& v) {
  std::string line = v.step;
  if (v.unit >= 0) line += "  unit " + std::to_string(v.unit);
  if (v.pass > 0) line += "  pattern " + std::to_string(v.pass) + "/4";
  if (v.cyl >= 0) line += "  cyl " + std::to_string(v.cyl) + "/" + std::to_string(v.cylinders);
  if (v.done >= 0) {
    // Adding 0.5 rounds to the nearest mark: half done is 6.5, cut to 6 of 12.
    int full = int(std::clamp(v.done, 0.0, 1.0) * kBarWidth + 0.5);
    line += "  [" + std::string(size_t(full), '#') + std::string(size_t(kBarWidth - full), '-') + "]";
  }
  line += "  " + clock_time(v.elapsed_ns) + "  drive " + clock_time(v.drive_ns);
  return line;
}

// The plan is held by reference and must outlive this object.
Progress::Progress(const Plan& plan, std::function<int64_t()> drive_ns, std::function<void(std::string_view)> sink)
    : plan_(plan), drive_ns_(std::move(drive_ns)), sink_(std::move(sink)) {
  v_.step = kSetupStep;
  v_.cylinders = plan.geometry.cylinders;
}

void Progress::step(const std::string& name) {
  v_ = ProgressView{name};
  v_.cylinders = plan_.geometry.cylinders;
  walk_ = 0;
  render();
}

// A line may come in pieces over several calls; seg_ keeps the unfinished part.
void Progress::output(std::string_view text) {
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      segment(seg_);
      seg_.clear();
    } else {
      seg_ += c;
    }
  }
  // "Cyl:%4d" stands without a line end until the next cylinder's.
  if (seg_.size() >= 8 && seg_.compare(0, 4, "Cyl:") == 0) segment(seg_);
}

void Progress::segment(std::string_view seg) {
  int n = 0;
  if (number_after(seg, "logical drive ", &n)) {
    v_.unit = n;
    v_.pass = 0;
    v_.cyl = -1;
    walk_ = 0;
  } else if (number_after(seg, "Checking pattern # ", &n)) {
    v_.pass = n;
    // Each pattern takes two walks, so pattern 3 starts at walk 4.
    walk_ = 2 * (n - 1);
  } else if (seg.compare(0, 4, "Cyl:") == 0 && number_after(seg, "Cyl:", &n)) {
    if (n == v_.cyl) return;
    // The read walk of a pattern starts again at the unit's first cylinder.
    if (v_.pass > 0 && n < v_.cyl) walk_ = std::min(walk_ + 1, 2 * v_.pass - 1);
    v_.cyl = n;
  } else {
    return;
  }
  render();
}

double Progress::fraction() const {
  if (v_.cyl < 0 || v_.cylinders <= 0) return -1;
  if (v_.pass == 0) return double(v_.cyl + 1) / v_.cylinders;
  int first = 0, end = v_.cylinders;
  if (v_.unit >= 0 && size_t(v_.unit) < plan_.units.size()) {
    first = plan_.units[size_t(v_.unit)].first_cyl;
    // The next unit's first cylinder is counted in this unit too.
    if (size_t(v_.unit) + 1 < plan_.units.size()) end = plan_.units[size_t(v_.unit) + 1].first_cyl + 1;
  }
  double span = std::max(1, end - first);
  double in = std::clamp((v_.cyl - first + 1) / span, 0.0, 1.0);
  // With 306 cylinders, a unit spanning 0 to 153, walk 5 and cylinder 76, in is 77 / 154 and the
  // result is 5.5 / 8 * 154 / 306, about 0.35.
  return (first + (walk_ + in) / kWalks * span) / v_.cylinders;
}

void Progress::render() {
  v_.done = fraction();
  v_.elapsed_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count();
  v_.drive_ns = drive_ns_ ? drive_ns_() : 0;
  std::string line = progress_line(v_);
  if (line == shown_) return;
  shown_ = line;
  // The escape erases what a longer earlier line left behind.
  sink_("\r" + line + "\x1b[K");
}

void Progress::done() {
  if (!shown_.empty()) sink_("\r\x1b[K");
  shown_.clear();
}

} // namespace rz
