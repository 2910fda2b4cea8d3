// Patching the driver and power-down files in place with the parameters
// chosen at set-up.
#include "shell/patch.h"

#include <algorithm>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ast/ast.h"
#include "platform/file_io.h"
#include "platform/le.h"
#include "base/conutil.h"
#include "base/script.h"

namespace rz {

namespace {

uint8_t luncount(const drvdef* d) { return d ? static_cast<uint8_t>(d->maxlun + 1) : 0; }

// An open file descriptor, closed on every path out.
class File {
 public:
  explicit File(int fd) : fd_(fd) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }
  // Closes now; false when the system reports that the close failed
  // (data written may not have reached the file).
  bool close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// The block lives in the first bytes of secbuf; set-up has allocated it.
uint8_t* blockbuf(State& st) {
  if (st.secbuf.size() < kSecbufSize) {
    try {
      st.secbuf.resize(kSecbufSize);
    } catch (const std::bad_alloc&) {
      nomem(st);
    }
  }
  return st.secbuf.data();
}

} // namespace

void drvblock(const State& st, uint8_t* out) {
  out[0] = static_cast<uint8_t>(st.maxunit + 1);
  out[1] = luncount(st.unitdrv[0]);
  out[2] = st.maxunit >= 1 ? luncount(st.unitdrv[1]) : 0;
  out[3] = static_cast<uint8_t>(std::min<uint16_t>(st.astmax, kAstRecMax));
  w16l(out + 4, st.hpbase);
}

void pdblock(const State& st, uint8_t* out) {
  out[0] = static_cast<uint8_t>(st.maxunit + 1);
  w16l(out + 1, st.hpbase);
}

void upddrv(State& st) {
  uint8_t* b = blockbuf(st);
  // Each block is built once, before its first attempt: a retry writes the
  // same bytes.
  if (yesno(st, "\nUpdate Hard Disk driver file (Y/N)")) {
    drvblock(st, b);
    while (!patchfile(st, "Name of Hard Disk driver file", "KHDIO.BIN", kDrvOffset, b, kDrvBlockLen))
      if (!yesnou(st, "Try again (Y/N)")) break;
  }
  if (yesno(st, "\nUpdate Power Down program file (Y/N)")) {
    pdblock(st, b);
    while (!patchfile(st, "Name of Power Down program file", "KPD.COM", kPdOffset, b, kPdBlockLen))
      if (!yesnou(st, "Try again (Y/N)")) break;
  }
}

int patchfile(State& st, const char* question, const char* dflt, uint32_t offset,
              const uint8_t* block, uint16_t len) {
  // The answer lives in prompt's shared buffer until the next question.
  const char* answer = prompt(st, question, 80, dflt);
  std::string name = answer ? answer : "";

  // Raw read/write access to a file that must already exist. A device or
  // a FIFO is no driver file: it is not even opened (opening some devices
  // does something), and nothing is written to it.
  auto special = [](const struct stat& sb) { return !S_ISREG(sb.st_mode) && !S_ISDIR(sb.st_mode); };
  auto improper = [&] {
    errf(st, "\aFile improperly formatted: %s\n", name.c_str());
    return 0;
  };
  struct stat sb{};
  if (::stat(name.c_str(), &sb) == 0 && special(sb)) return improper();
  File f(::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (f.fd() < 0) {
    errf(st, "\aCan't open: %s\n", name.c_str());
    return 0;
  }
  if (::fstat(f.fd(), &sb) < 0 || special(sb) ||
      ::lseek(f.fd(), static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(offset))
    return improper();
  bool written = write_all(posix_io(), f.fd(), block, len, static_cast<off_t>(offset)) == 0;
  if (!f.close()) written = false;
  if (!written) {
    errf(st, "\aCan't update: %s\n", name.c_str());
    return 0;
  }
  return 1;
}

} // namespace rz
