#include "platform/std_console.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace rz {
namespace {

// Writes everything, going on after interruptions and partial writes.
// Output that cannot be written (a closed stream) is dropped.
void writeall(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(size_t(n));
  }
}

// Whether two descriptors write to one file: the same terminal, pipe or
// device, or one file however opened (writing both streams' text through
// one of them keeps it in the order written; two offsets into one file
// would only overwrite each other).
bool one_place(int a, int b) {
  struct stat sa{}, sb{};
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

StdConsole::StdConsole(int wakefd, std::vector<std::string> words)
    : one_place_(one_place(1, 2)), gather_(::isatty(1) != 1 && ::isatty(2) != 1), wakefd_(wakefd),
      tty_(::isatty(1) == 1) {
  if (!words.empty() && tty_ && ::isatty(0) == 1) editor_ = std::make_unique<LineEditor>(std::move(words), "Cmd: ");
}

StdConsole::~StdConsole() { put_all(); }

// Standard output is gathered until a line end, so that a line written in
// pieces (a message and the word that ends it) goes out in one write; the
// rest goes out before a read, before a write to standard error and at a
// flush(), so both streams still read in order. Nothing held matters to a
// kill: what the program acknowledges is on disk before it says so. With
// editing the unended last line waits for the read, to be the editor's
// prompt.
void StdConsole::out(std::string_view text) {
  held_ += text;
  if (holds_ == 0 && !held_.empty() && held_.back() == '\n') put_all();
  else if (held_.size() + err_held_.size() >= kHoldMax) spill();
}

void StdConsole::flush() {
  if (held_err_ || !err_held_.empty()) put_all();
  else put_held();
}

// Everything held, or with editing everything up to the last line end.
void StdConsole::put_held() {
  size_t n = held_.size();
  if (editor_) {
    size_t nl = held_.rfind('\n');
    n = nl == std::string::npos ? 0 : nl + 1;
  }
  if (n == 0) return;
  writeall(1, std::string_view(held_).substr(0, n));
  held_.erase(0, n);
}

// Held for a report, standard error waits for the release: with one place
// for both streams in the one text, else in its own, standard output
// keeping to its line ends (the order across two places is not seen).
void StdConsole::err(std::string_view text) {
  if (holds_ > 0) {
    if (one_place_) held_ += text, held_err_ = true;
    else err_held_ += text;
    if (held_.size() + err_held_.size() >= kHoldMax) spill();
    return;
  }
  if (one_place_) {
    held_ += text;
    put_all();
    return;
  }
  put_all();
  writeall(2, text);
}

// A report goes out at its release, in one write; away from a terminal
// reports gather until a line end on standard output, a flush, a read or
// a full buffer, so that a disk with thousands of failures does not cost
// a write each.
void StdConsole::release() {
  if (holds_ == 0 || --holds_ > 0) return;
  if (gather_) {
    if (held_.size() + err_held_.size() >= kHoldMax) spill();
  } else if (held_err_) {
    put_all();
  } else {
    writeall(2, err_held_);
    err_held_.clear();
    out({});
  }
}

// Everything held, standard output first.
void StdConsole::put_all() {
  writeall(1, held_);
  held_.clear();
  held_err_ = false;
  writeall(2, err_held_);
  err_held_.clear();
}

// What a full buffer puts out: everything, but with editing standard
// output only up to its last line end when it holds nothing else.
void StdConsole::spill() {
  if (held_err_ || !editor_) return put_all();
  writeall(2, err_held_);
  err_held_.clear();
  put_held();
}

int StdConsole::getc() {
  if (editor_) {
    if (pos_ == line_.size()) {
      int r = fill_edited();
      if (r < 0) return r;
    }
    return static_cast<unsigned char>(line_[pos_++]);
  }
  if (pos_ == len_) {
    put_all();
    int r = fill();
    if (r < 0) return r;
  }
  return static_cast<unsigned char>(buf_[pos_++]);
}

// Refills the input buffer: 0, or kEof or kIntr. A read interrupted by
// the break signal is not restarted; the caller takes the break.
int StdConsole::fill() {
  if (wakefd_ >= 0) {
    pollfd fds[2] = {{0, POLLIN, 0}, {wakefd_, POLLIN, 0}};
    int r = ::poll(fds, 2, -1);
    if (r < 0) return errno == EINTR ? kIntr : kEof;
    if (fds[1].revents & POLLIN) return kIntr;
  }
  ssize_t n = ::read(0, buf_, sizeof buf_);
  if (n < 0) return errno == EINTR ? kIntr : kEof;
  if (n == 0) return kEof;
  pos_ = 0;
  len_ = size_t(n);
  return 0;
}

// One edited line, the held output as its prompt. A break recorded just
// before is taken first, as fill() takes it.
int StdConsole::fill_edited() {
  if (wakefd_ >= 0) {
    pollfd fd = {wakefd_, POLLIN, 0};
    if (::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) return kIntr;
  }
  put_held();
  std::string prompt;
  prompt.swap(held_);
  int r = editor_->read(prompt, &line_);
  pos_ = 0;
  if (r < 0) {
    line_.clear();
    return kIntr;
  }
  if (r == 0) {
    line_.clear();
    return kEof;
  }
  return 0;
}

} // namespace rz
