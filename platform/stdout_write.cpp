#include "platform/stdout_write.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rz {

StdoutBuf::StdoutBuf() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &old_);
  setp(buf_, buf_ + sizeof buf_);
}

StdoutBuf::~StdoutBuf() {
  drain();
  ::sigaction(SIGPIPE, &old_, nullptr);
}

bool StdoutBuf::drain() {
  const char* p = pbase();
  while (p < pptr() && !err_) {
    ssize_t r = ::write(STDOUT_FILENO, p, size_t(pptr() - p));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) err_ = r < 0 ? errno : EIO; // a write that moves nothing would loop forever
    else p += r;
  }
  // After a failure the rest is dropped: it cannot reach its reader.
  setp(buf_, buf_ + sizeof buf_);
  return !err_;
}

StdoutBuf::int_type StdoutBuf::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
  return traits_type::not_eof(c);
}

std::streamsize StdoutBuf::xsputn(const char* s, std::streamsize n) {
  for (std::streamsize done = 0; done < n;) {
    if (pptr() == epptr() && !drain()) return done;
    std::streamsize k = std::min<std::streamsize>(n - done, epptr() - pptr());
    std::memcpy(pptr(), s + done, size_t(k));
    pbump(int(k));
    done += k;
  }
  return n;
}

int StdoutBuf::sync() { return drain() ? 0 : -1; }

int write_stdout(const std::string& text) {
  StdoutBuf out;
  out.sputn(text.data(), std::streamsize(text.size()));
  out.pubsync();
  return out.error();
}

std::string stdout_error(const char* program, int err) {
  return std::string(program) + ": cannot write standard output: " + std::strerror(err) + "\n";
}

} // namespace rz
