#include "emu/ack_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "emu/disk_defs.h"

namespace rz {

uint64_t sector_hash(const uint8_t* data) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (int i = 0; i < kSectorSize; ++i) h = (h ^ data[i]) * 0x100000001b3ull;
  return h;
}

std::unique_ptr<AckLog> AckLog::open(const std::string& path, std::string* error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = path + ": cannot open the acknowledgement log: " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<AckLog>(new AckLog(fd));
}

AckLog::~AckLog() { ::close(fd_); }

void AckLog::line(char phase, char op, const std::string& image, int64_t block, int count, uint64_t hash) {
  char head[80];
  int n = std::snprintf(head, sizeof head, "%c %c %" PRId64 " %d %016" PRIx64 " ", phase, op, block, count, hash);
  std::string s(head, size_t(n));
  s += image;
  s += '\n';
  // One write per line, so a kill leaves whole lines (O_APPEND). A signal
  // (Ctrl-C) while the write waits on a full pipe must not lose the line:
  // the write is repeated after EINTR, and a short one goes on.
  const char* p = s.data();
  size_t left = s.size();
  while (left > 0) {
    ssize_t r = ::write(fd_, p, left);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return; // a test hook: nothing to report to
    p += r, left -= size_t(r);
  }
}

} // namespace rz
