#include "tests/support/kill_points.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "tests/support/session.h"

namespace rz::test {
namespace {

// The same run with the kill point preloaded, told which file is the
// acknowledgement log (the one after --ack-log). A sanitizer runtime
// wants to be the first library loaded; here it is not, and is told that
// this is fine.
ChildSpec preloaded(const ChildSpec& spec, std::vector<std::pair<std::string, std::string>> env) {
  ChildSpec c = spec;
  c.env.emplace_back("LD_PRELOAD", kKillPointLibrary);
  const auto ack = std::find(spec.args.begin(), spec.args.end(), "--ack-log");
  if (ack != spec.args.end() && ack + 1 != spec.args.end()) c.env.emplace_back("RIVUZAZ_KILLPOINT_ACK", *(ack + 1));
  const char* asan = std::getenv("ASAN_OPTIONS");
  c.env.emplace_back("ASAN_OPTIONS",
                     std::string(asan && *asan ? asan + std::string(":") : "") + "verify_asan_link_order=0");
  c.env.insert(c.env.end(), env.begin(), env.end());
  return c;
}

} // namespace

std::string KillPoint::describe() const {
  return "before " + call + " #" + std::to_string(nth) + " (after prompt " + std::to_string(phase) + ")";
}

// The list has a line "NAME N KIND" for each call: KIND f for a point, o
// for a write to the console, p for one that showed the prompt.
CallTrace trace_file_calls(const ChildSpec& spec) {
  CallTrace t;
  TempDir tmp;
  const std::string list = tmp / "calls.list";
  t.run = run_child(preloaded(spec, {{"RIVUZAZ_KILLPOINT_LIST", list}, {"RIVUZAZ_KILLPOINT_PROMPT", "Cmd: "}}));
  std::ifstream in(list);
  if (!in) {
    t.failure = std::string("the kill point listed no calls (is ") + kKillPointLibrary + " built?): " + t.run.err;
    return t;
  }
  KillPoint k;
  for (char kind; in >> k.call >> k.nth >> kind;) {
    t.phases += kind == 'p';
    k.phase = t.phases;
    if (kind == 'f') t.calls.push_back(k);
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
  return run_child(preloaded(spec, {{"RIVUZAZ_KILLPOINT", k.call + ":" + std::to_string(k.nth)}}));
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
