#include "emu/mapped_file.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

// Linux 5.14's advice, named here for older C libraries (older kernels
// refuse it, and the accesses fault as before).
#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#define MADV_POPULATE_WRITE 23
#endif

namespace rz {
namespace {

// The copy in progress through a mapping: a SIGBUS inside [lo, hi) jumps
// back to it, any other goes to whoever handled SIGBUS before.
struct Guard {
  sigjmp_buf* jump = nullptr;
  const uint8_t* lo = nullptr;
  const uint8_t* hi = nullptr;
};
thread_local Guard t_guard;
struct sigaction g_before;

void on_sigbus(int sig, siginfo_t* info, void* context) {
  const auto* at = static_cast<const uint8_t*>(info->si_addr);
  Guard& g = t_guard;
  // Only a fault (si_code > 0) can be ours, not a signal someone sent.
  if (info->si_code > 0 && g.jump && at >= g.lo && at < g.hi) siglongjmp(*g.jump, 1);
  // Not ours: the disposition from before takes it.
  if (g_before.sa_flags & SA_SIGINFO) {
    if (g_before.sa_sigaction) return g_before.sa_sigaction(sig, info, context);
  } else if (g_before.sa_handler != SIG_DFL && g_before.sa_handler != SIG_IGN) {
    return g_before.sa_handler(sig);
  }
  if (info->si_code <= 0 && g_before.sa_handler == SIG_IGN) return; // sent, and ignored before
  ::sigaction(SIGBUS, &g_before, nullptr);
  // A fault repeats under it as the access is made again; a sent signal
  // is sent again.
  if (info->si_code <= 0) ::raise(sig);
}

void install_guard() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction sa {};
    sa.sa_sigaction = on_sigbus;
    sa.sa_flags = SA_SIGINFO | SA_NODEFER; // a jump out leaves SIGBUS unblocked
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGBUS, &sa, &g_before);
  });
}

// The bytes a file may hold under the process's file-size limit.
size_t size_limit() {
  struct rlimit r {};
  if (::getrlimit(RLIMIT_FSIZE, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  return size_t(r.rlim_cur);
}

} // namespace

// The chunks in the page tables, of every mapping, most recent first. A
// session has two drives and each may have several cartridges; images may
// also be open on other threads (the tests' workers), hence the lock, taken
// only when an access moves to another chunk.
struct Residents {
  struct Slot {
    MappedFile* file = nullptr;
    long chunk = -1;
    bool writable = false; // its page tables are prepared for stores
    bool small = false;    // the page cache holds it in small pages
  };
  std::mutex lock;
  Slot slots[MappedFile::kResident];

  // False when the access is a fill that the file calls make better (and
  // the caller lets them).
  bool touch(MappedFile* f, long c, MappedFile::Op op) {
    std::lock_guard<std::mutex> hold(lock);
    int at = 0;
    while (at < MappedFile::kResident && !(slots[at].file == f && slots[at].chunk == c)) ++at;
    Slot s = at < MappedFile::kResident ? slots[at] : Slot{f, c};
    if (at == MappedFile::kResident) {
      // A new chunk: the oldest leaves the page tables. Its pages stay in
      // the page cache, dirty ones still to be written back.
      at = MappedFile::kResident - 1;
      if (MappedFile* old = slots[at].file) {
        ::madvise(old->base_ + from(slots[at].chunk), span(old, slots[at].chunk), MADV_DONTNEED);
        if (old->last_ >> 1 == slots[at].chunk) old->last_ = -1;
      }
      s.small = small_pages(f, c);
      if (s.small && op == MappedFile::Op::read) prepare(f, c, MADV_POPULATE_READ);
    }
    // In small pages every page's first store is a fault of its own, which
    // costs more than a pwrite of the page: a whole-track fill of a chunk
    // not yet stored into by the sector goes to the file calls.
    const bool by_file = s.small && !s.writable && op == MappedFile::Op::fill_unless_small;
    if (!by_file && op != MappedFile::Op::read && !s.writable) {
      prepare(f, c, MADV_POPULATE_WRITE);
      s.writable = true;
    }
    std::copy_backward(slots, slots + at, slots + at + 1);
    slots[0] = s;
    f->last_ = by_file ? -1 : c * 2 + s.writable;
    f->by_file_ = by_file ? c : -1;
    return !by_file;
  }

  // Whether the page cache holds the chunk in small pages: one fault maps
  // a huge page whole, so a second one far from the first takes none.
  static bool small_pages(MappedFile* f, long c) {
    const size_t n = span(f, c), far = n / 2 & ~size_t(4095);
    if (far == 0) return false;
    const long before = faults();
    ::madvise(f->base_ + from(c), 4096, MADV_POPULATE_READ);
    ::madvise(f->base_ + from(c) + far, 4096, MADV_POPULATE_READ);
    return faults() - before > 1;
  }
  static size_t from(long c) { return size_t(c) * MappedFile::kChunk; }
  static size_t span(const MappedFile* f, long c) { return std::min(MappedFile::kChunk, f->len_ - from(c)); }
  static long faults() {
    struct rusage r {};
    ::getrusage(RUSAGE_THREAD, &r);
    return r.ru_minflt + r.ru_majflt;
  }
  // The chunk's page-table entries made in one call rather than a fault
  // for each page: where the page cache holds the file in 4 KB pages,
  // that is hundreds of faults saved. Only a speed-up: where the kernel
  // cannot (before Linux 5.14, a page that cannot be read in, a full
  // disk) the accesses fault as they would have, and the copy's guard
  // sees it.
  static void prepare(MappedFile* f, long c, int advice) { ::madvise(f->base_ + from(c), span(f, c), advice); }

  // `from` goes (for `to`, when it moves there): no slot may name it after.
  void leave(MappedFile* from, MappedFile* to) {
    std::lock_guard<std::mutex> hold(lock);
    Slot* end = slots;
    for (Slot& s : slots)
      if (s.file == from && to) *end = s, end++->file = to;
      else if (s.file != from) *end++ = s;
    std::fill(end, slots + MappedFile::kResident, Slot{});
    from->last_ = from->by_file_ = -1;
  }
};

static Residents& residents() {
  static Residents r;
  return r;
}

MappedFile::MappedFile(FileIo& io, int fd, size_t size, bool writable, size_t low)
    : io_(&io), low_(low), writable_(writable) {
  if (size == 0) return;
  void* p = io.map(fd, size, writable);
  if (!p) return;
  install_guard();
  base_ = static_cast<uint8_t*>(p);
  ::madvise(base_, size, MADV_HUGEPAGE);
  len_ = size;
  usable_ = std::min(size, size_limit());
  broken_.assign((size + kChunk - 1) / kChunk, false);
}

MappedFile::~MappedFile() { release(); }

MappedFile& MappedFile::operator=(MappedFile&& o) noexcept {
  if (this == &o) return *this;
  release();
  io_ = o.io_, base_ = o.base_, len_ = o.len_, low_ = o.low_, usable_ = o.usable_, writable_ = o.writable_;
  broken_ = std::move(o.broken_);
  if (base_) residents().leave(&o, this);
  o.base_ = nullptr, o.len_ = o.usable_ = 0;
  return *this;
}

void MappedFile::release() {
  if (!base_) return;
  residents().leave(this, nullptr);
  io_->unmap(base_, len_);
  base_ = nullptr;
}

bool MappedFile::fill(size_t off, uint8_t byte, size_t n) { return copy(Op::fill, off, nullptr, nullptr, byte, n); }
bool MappedFile::fill_unless_small(size_t off, uint8_t byte, size_t n) {
  return copy(Op::fill_unless_small, off, nullptr, nullptr, byte, n);
}

// One copy into or out of the mapping with SIGBUS caught: false when it
// faulted.
bool MappedFile::guarded(Op op, uint8_t* at, void* dst, const void* src, uint8_t byte, size_t n) {
  sigjmp_buf jump;
  if (sigsetjmp(jump, 0) != 0) {
    t_guard = Guard{};
    sigset_t bus;
    sigemptyset(&bus);
    sigaddset(&bus, SIGBUS);
    ::sigprocmask(SIG_UNBLOCK, &bus, nullptr);
    return false;
  }
  t_guard = Guard{&jump, at, at + n};
  std::atomic_signal_fence(std::memory_order_seq_cst);
  switch (op) {
    case Op::read: std::memcpy(dst, at, n); break;
    case Op::write: std::memcpy(at, src, n); break;
    case Op::fill:
    case Op::fill_unless_small: std::memset(at, byte, n); break;
  }
  std::atomic_signal_fence(std::memory_order_seq_cst);
  t_guard = Guard{};
  return true;
}

bool MappedFile::copy(Op op, size_t off, void* dst, const void* src, uint8_t byte, size_t n) {
  if (!base_ || n == 0 || off < low_ || off > usable_ || n > usable_ - off) return false;
  if (op != Op::read && !writable_) return false;
  const size_t first = off / kChunk, last = (off + n - 1) / kChunk;
  const bool store = op != Op::read;
  // A sector in the chunk used last needs no more look (a store, once
  // that chunk is prepared for stores).
  if (first != last || (last_.load(std::memory_order_relaxed) | long(!store)) != long(first) * 2 + 1) {
    if (op == Op::fill_unless_small && first == last && long(first) == by_file_.load(std::memory_order_relaxed))
      return false;
    for (size_t c = first; c <= last; ++c)
      if (broken_[c]) return false;
    if (!touch(off, n, op)) return false;
  }
  if (op == Op::read || op == Op::write) ahead(off, n, store);
  return guarded(op, base_ + off, dst, src, byte, n) || failed(off, n);
}

bool MappedFile::failed(size_t off, size_t n) {
  // These chunks belong to the file calls now, and the next access looks
  // at them again.
  for (size_t c = off / kChunk; c <= (off + n - 1) / kChunk; ++c) broken_[c] = true;
  last_ = by_file_ = -1;
  return false;
}

bool MappedFile::touch(size_t off, size_t n, Op op) {
  // Each chunk of the range, the last one's too: another image's access
  // may have made it the oldest, which the next chunk would drop.
  bool ok = true;
  for (long c = long(off / kChunk); c <= long((off + n - 1) / kChunk); ++c) ok &= residents().touch(this, c, op);
  return ok;
}

} // namespace rz
