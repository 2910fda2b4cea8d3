/*
 * Replays the log and keeps, for each image and block, the hash of the latest acknowledged write.
 * Each kept sector is then read back and hashed, and a mismatch or failed read becomes one line of
 * the result. A write still unfinished at the end of the log is remembered, so that its sectors
 * may match either hash.
 */
#include "tests/support/ack_log_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "emu/ack_log.h"
#include "emu/disk_defs.h"

namespace rz {

namespace {

struct Entry {
  char phase, op;
  int64_t block;
  int count;
  uint64_t hash;
  std::string image;
};

bool parse(const std::string& line, Entry* e) {
  std::istringstream in(line);
  std::string hash;
  if (!(in >> e->phase >> e->op >> e->block >> e->count >> hash)) return false;
  // Drops the one separator after the hash, so that the rest of the line, spaces included, is the
  // image path.
  in.get();
  std::getline(in, e->image);
  e->hash = std::strtoull(hash.c_str(), nullptr, 16);
  return !e->image.empty();
}

} // namespace

std::vector<std::string> check_ack_log(const std::string& path) {
  std::vector<std::string> problems;
  std::ifstream in(path);
  if (!in) return {path + ": cannot read the acknowledgement log"};
  std::map<std::pair<std::string, int64_t>, uint64_t> acked;
  Entry last{}, e{};
  bool in_flight = false;
  std::string text;
  while (std::getline(in, text)) {
    if (in.eof()) break; // a line cut short by the kill
    if (!parse(text, &e)) continue;
    // Any later line that parses resets this, so only the final write can count as in flight.
    in_flight = e.phase == 'B';
    if (in_flight) last = e;
    if (e.phase == 'A')
      for (int i = 0; i < e.count; ++i) acked[{e.image, e.block + i}] = e.hash;
  }
  uint8_t buf[kSectorSize];
  std::map<std::string, int> fds;
  for (auto& [key, hash] : acked) {
    auto& [image, block] = key;
    auto [it, fresh] = fds.try_emplace(image, -1);
    if (fresh) it->second = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = it->second >= 0 && ::pread(it->second, buf, sizeof buf, block * kSectorSize) == kSectorSize;
    uint64_t got = ok ? sector_hash(buf) : 0;
    // With last.block 10 and last.count 3, blocks 10 to 12 may already hold the new data; block 13
    // may not.
    bool pending = in_flight && last.image == image && block >= last.block && block < last.block + last.count;
    if (ok && (got == hash || (pending && got == last.hash))) continue;
    problems.push_back(image + ": block " + std::to_string(block) + " does not hold its acknowledged data");
  }
  for (auto& [image, fd] : fds)
    if (fd >= 0) ::close(fd);
  return problems;
}

} // namespace rz
