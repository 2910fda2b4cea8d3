// The helper of bench/fullsize.sh: the copy floor the program's checks
// are held against, and the page-cache states they are measured in.
//
//   floor_ref floor FILE wrtchk|rdchk|format
//       the same bytes as the program's command moved in 512-byte pieces
//       through one shared mapping of the whole file, kept mapped: four
//       patterns each written and read back, one read pass, one fill pass
//   floor_ref evict FILE      FILE's pages out of the page cache (fsync,
//                             then POSIX_FADV_DONTNEED on FILE alone)
//   floor_ref cache2m FILE    evicts, then faults FILE in through a huge-
//                             page mapping, as the program does
//   floor_ref cache4k FILE    evicts, then reads FILE back 4 KB at a time
//                             with no read-ahead, as small writes leave it
//   floor_ref state FILE      the share of FILE's cached bytes a mapping
//                             reaches in 2 MB pieces (FilePmdMapped), and
//                             the share in the page cache at all
//
// Exit status 0, or 1 with a line on standard error.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kSector = 512;

[[noreturn]] void die(const char* what, const char* path) {
  std::fprintf(stderr, "floor_ref: %s: %s: %s\n", path, what, std::strerror(errno));
  std::exit(1);
}

struct Mapping {
  int fd = -1;
  size_t len = 0;
  uint8_t* p = nullptr;
  Mapping(const char* path, bool writable) {
    fd = ::open(path, writable ? O_RDWR : O_RDONLY);
    if (fd < 0) die("cannot open", path);
    struct stat st {};
    if (::fstat(fd, &st) < 0) die("cannot stat", path);
    len = size_t(st.st_size);
    void* m = ::mmap(nullptr, len, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
    if (m == MAP_FAILED) die("cannot map", path);
    p = static_cast<uint8_t*>(m);
    ::madvise(p, len, MADV_HUGEPAGE);
  }
  ~Mapping() {
    ::munmap(p, len);
    ::close(fd);
  }
};

void evict(const char* path) {
  int fd = ::open(path, O_RDWR);
  if (fd < 0) die("cannot open", path);
  if (::fsync(fd) < 0) die("cannot fsync", path);
  if (int e = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED)) {
    errno = e;
    die("cannot evict", path);
  }
  ::close(fd);
}

// Every page of the file read through the mapping, so that the faults
// bring it into the page cache in the mapping's pieces.
unsigned touch(const Mapping& m) {
  unsigned sum = 0;
  for (size_t off = 0; off < m.len; off += 4096) sum += m.p[off];
  return sum;
}

int floor_run(const char* path, const std::string& what) {
  Mapping m(path, true);
  const size_t sectors = m.len / kSector;
  uint8_t buf[kSector];
  unsigned sum = 0;
  if (what == "wrtchk") {
    const uint8_t patterns[] = {0xaa, 0x55, 0xff, 0x00};
    for (uint8_t pat : patterns) {
      std::memset(buf, pat, kSector);
      for (size_t s = 0; s < sectors; ++s) std::memcpy(m.p + s * kSector, buf, kSector);
      uint8_t back[kSector];
      for (size_t s = 0; s < sectors; ++s) {
        std::memcpy(back, m.p + s * kSector, kSector);
        sum += std::memcmp(back, buf, kSector) != 0;
      }
    }
  } else if (what == "rdchk") {
    for (size_t s = 0; s < sectors; ++s) {
      std::memcpy(buf, m.p + s * kSector, kSector);
      sum += buf[s % kSector];
    }
  } else if (what == "format") {
    for (size_t s = 0; s < sectors; ++s) std::memset(m.p + s * kSector, 0xe5, kSector);
  } else {
    std::fprintf(stderr, "floor_ref: floor: wrtchk, rdchk or format, not %s\n", what.c_str());
    return 1;
  }
  // Kept from being optimised away.
  if (sum == 0xffffffffu) std::puts("");
  return 0;
}

int state(const char* path) {
  Mapping m(path, false);
  std::vector<unsigned char> in((m.len + 4095) / 4096);
  size_t cached = 0;
  if (::mincore(m.p, m.len, in.data()) == 0)
    for (unsigned char c : in) cached += c & 1;
  if (touch(m) == 0xffffffffu) std::puts(""); // the faults map what is cached: smaps tells how
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool ours = false;
  long pmd_kb = 0, rss_kb = 0;
  char start[32];
  std::snprintf(start, sizeof start, "%lx-", reinterpret_cast<unsigned long>(m.p));
  while (std::getline(smaps, line)) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') != std::string::npos &&
        line.find(' ') > line.find('-'))
      ours = line.rfind(start, 0) == 0;
    else if (ours && line.rfind("FilePmdMapped:", 0) == 0)
      pmd_kb = std::atol(line.c_str() + 14);
    else if (ours && line.rfind("Rss:", 0) == 0)
      rss_kb = std::atol(line.c_str() + 4);
  }
  std::printf("cached %.0f%% in 2MB %.0f%%\n", 100.0 * double(cached) / double(in.size()),
              rss_kb ? 100.0 * double(pmd_kb) / double(rss_kb) : 0.0);
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: floor_ref floor|evict|cache2m|cache4k|state FILE [wrtchk|rdchk|format]\n");
    return 1;
  }
  const std::string cmd = argv[1];
  const char* path = argv[2];
  if (cmd == "floor") return floor_run(path, argc > 3 ? argv[3] : "");
  if (cmd == "evict") {
    evict(path);
    return 0;
  }
  if (cmd == "cache2m") {
    evict(path);
    Mapping m(path, false);
    return touch(m) == 0xffffffffu;
  }
  if (cmd == "cache4k") {
    evict(path);
    int fd = ::open(path, O_RDONLY);
    if (fd < 0) die("cannot open", path);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    std::vector<uint8_t> buf(4096);
    for (off_t off = 0;; off += 4096) {
      ssize_t got = ::pread(fd, buf.data(), buf.size(), off);
      if (got < 0) die("cannot read", path);
      if (got == 0) break;
    }
    ::close(fd);
    return 0;
  }
  if (cmd == "state") return state(path);
  std::fprintf(stderr, "floor_ref: unknown command %s\n", cmd.c_str());
  return 1;
}
