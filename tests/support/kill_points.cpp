#include "tests/support/kill_points.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "tests/support/session.h"

namespace rz::test {
namespace {

// The program line as strace's arguments: trace only `calls`, with the
// signals the program gets left out of the log.
std::vector<std::string> under_strace(const ChildSpec& spec, const std::string& calls, const std::string& log,
                                      const std::vector<std::string>& extra) {
  std::vector<std::string> a{"-f", "-qq", "-o", log, "-e", "trace=" + calls, "-e", "signal=none"};
  a.insert(a.end(), extra.begin(), extra.end());
  a.push_back("--");
  a.push_back(spec.program);
  a.insert(a.end(), spec.args.begin(), spec.args.end());
  return a;
}

// The same run under strace. LeakSanitizer cannot work under ptrace: a
// sanitizer build's program is told not to look for leaks there.
ChildSpec traced(const ChildSpec& spec, std::vector<std::string> args) {
  ChildSpec c = spec;
  c.program = strace_path();
  c.args = std::move(args);
  const char* asan = std::getenv("ASAN_OPTIONS");
  c.env.emplace_back("ASAN_OPTIONS", std::string(asan && *asan ? asan + std::string(":") : "") + "detect_leaks=0");
  return c;
}

// One line of the log: "1234 write(1<pipe:[5678]>, ..." gives "write",
// the first argument's number (1) and what strace says it is
// ("pipe:[5678]"; a file's path begins with "/").
struct LogLine {
  std::string name, fd, what;
};

bool parse_line(const std::string& line, LogLine* l) {
  if (line.find(" resumed>") != std::string::npos) return false;
  // The process number is padded with blanks to five places.
  const size_t at = line.find_first_not_of(' ', line.find(' '));
  const size_t open = line.find('(', at);
  if (at == std::string::npos || open == std::string::npos) return false;
  l->name = line.substr(at, open - at);
  const size_t digits = line.find_first_not_of("0123456789", open + 1);
  l->fd = line.substr(open + 1, digits - open - 1);
  l->what.clear();
  if (digits != std::string::npos && line[digits] == '<') {
    const size_t close = line.find(">, ", digits);
    if (close != std::string::npos) l->what = line.substr(digits + 1, close - digits - 1);
  }
  return true;
}

} // namespace

std::string KillPoint::describe() const {
  return "before " + call + " #" + std::to_string(nth) + " (after prompt " + std::to_string(phase) + ")";
}

std::string strace_path() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string d; std::getline(dirs, d, ':');)
    if (!d.empty() && ::access((d + "/strace").c_str(), X_OK) == 0) return d + "/strace";
  return {};
}

CallTrace trace_file_calls(const ChildSpec& spec) {
  CallTrace t;
  const std::string strace = strace_path();
  if (strace.empty()) {
    t.failure = "strace is not installed (setup.sh installs it)";
    return t;
  }
  TempDir tmp;
  const std::string log = tmp / "calls.log";
  t.run = run_child(traced(spec, under_strace(spec, kFileCalls, log, {"-y", "-s", "64"})));
  std::ifstream in(log);
  if (!in) {
    t.failure = "strace wrote no log: " + t.run.err;
    return t;
  }
  std::map<std::string, long> seen;
  LogLine l;
  for (std::string line; std::getline(in, line);) {
    if (!parse_line(line, &l)) continue;
    const long nth = ++seen[l.name];
    if (l.name == "write" && l.fd == "1" && line.find("Cmd: \", ") != std::string::npos) ++t.phases;
    // Other writes than to files: the console, and the pipes through
    // which a sanitizer runtime probes memory.
    if (l.name == "write" && l.what.rfind('/', 0) != 0) continue;
    t.calls.push_back({l.name, nth, t.phases});
  }
  return t;
}

std::vector<KillPoint> pick_points(const std::vector<KillPoint>& calls, std::size_t budget) {
  if (calls.size() <= budget) return calls;
  const int last = calls.back().phase;
  std::vector<KillPoint> picked;
  size_t earlier = 0;
  for (const KillPoint& k : calls) earlier += k.phase != last;
  const size_t rest = budget > calls.size() - earlier ? budget - (calls.size() - earlier) : 0;
  const size_t step = std::max<size_t>(1, rest ? earlier / rest : earlier);
  for (size_t i = 0; i < calls.size(); ++i) {
    const KillPoint& k = calls[i];
    const bool first = i == 0 || calls[i - 1].phase != k.phase;
    const bool final = i + 1 == calls.size() || calls[i + 1].phase != k.phase;
    if (k.phase == last || first || final || i % step == 0) picked.push_back(k);
  }
  return picked;
}

ChildResult run_killed(const ChildSpec& spec, const KillPoint& k) {
  return run_child(traced(spec, under_strace(spec, k.call, "/dev/null",
                                             {"-e", "inject=" + k.call + ":signal=SIGKILL:when=" +
                                                        std::to_string(k.nth)})));
}

void run_parallel(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::max(1u, threads); ++t)
    pool.emplace_back([&] {
      for (std::size_t i; (i = next++) < count;) work(i);
    });
  for (std::thread& th : pool) th.join();
}

} // namespace rz::test
