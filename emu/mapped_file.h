// A file's bytes reached through a shared mapping, so that a sector moves
// in and out of the page cache with one copy and no system call. A store
// into a shared mapping is in the file's page cache at once: a killed
// process loses nothing it stored, as with pwrite, and fsync flushes it.
//
// Only so many chunks stay resident at a time, counted over every mapping
// of the process (the rest are dropped from its page tables, never from
// the page cache), so memory stays flat whatever the size and the number
// of the files. They are enough for a whole logical unit (32 MB at most),
// so that the passes of a check over one fault its pages in once, not
// each pass again. What they hold is page cache, shared with every other
// reader of the file: the resident size counts it, the private memory
// does not.
//
// Whatever the mapping cannot do is left to the caller's file calls, which
// then report the cause as they always have: a range outside the mapped
// part (the file-size limit, RLIMIT_FSIZE, is honoured by mapping no byte
// past it) or a chunk where an access faulted (SIGBUS: a full host disk,
// an I/O error reading a page in, a file cut short by someone else). Such
// a chunk goes to the file calls from then on.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/file_io.h"

namespace rz {

// One file's mapping; moved, never copied. Empty (default): every call gives false.
class MappedFile {
 public:
  MappedFile() = default;
  // Maps the first `size` bytes of fd, for writing too when `writable`.
  // When the file cannot be mapped every call gives false; so does one
  // that reaches below `low` (bytes the caller keeps to the file calls).
  MappedFile(FileIo& io, int fd, size_t size, bool writable, size_t low = 0);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  // Takes over o's mapping; o is left empty.
  MappedFile(MappedFile&& o) noexcept { *this = static_cast<MappedFile&&>(o); }
  // Drops this one's mapping, then takes over o's.
  MappedFile& operator=(MappedFile&& o) noexcept;

  // Whether the file could be mapped.
  bool mapped() const { return base_ != nullptr; }
  // Each copies n bytes at off through the mapping: true when done,
  // false when the caller must use the file calls (nothing is known of
  // the range then: a faulted store may have landed in part).
  bool read(size_t off, void* dst, size_t n) {
    if (!ready(off, n, false)) return copy(Op::read, off, dst, nullptr, 0, n);
    ahead(off, n, false);
    return guarded(Op::read, base_ + off, dst, nullptr, 0, n) || failed(off, n);
  }
  // From src into the file.
  bool write(size_t off, const void* src, size_t n) {
    if (!ready(off, n, true)) return copy(Op::write, off, nullptr, src, 0, n);
    ahead(off, n, true);
    return guarded(Op::write, base_ + off, nullptr, src, 0, n) || failed(off, n);
  }
  // The mapped bytes [off, off + n) when a read there would take the
  // mapping with no other look (in the chunk used last), else null. What
  // they hold is read with read_view, which catches a fault.
  const uint8_t* view(size_t off, size_t n) const {
    if (!ready(off, n, false)) return nullptr;
    ahead(off, n, false);
    return base_ + off;
  }
  // n bytes of a view from at into dst, as read does: false when the
  // copy faulted (the chunk is left to the file calls from then on).
  bool read_view(const uint8_t* at, void* dst, size_t n) {
    return guarded(Op::read, const_cast<uint8_t*>(at), dst, nullptr, 0, n) || failed(size_t(at - base_), n);
  }
  // n copies of byte into the file.
  bool fill(size_t off, uint8_t byte, size_t n);
  // The same, but false with nothing written where the page cache holds
  // the range in small pages not yet prepared for stores (by a write): a
  // pwrite of a whole track costs less there than a store's fault for
  // every page.
  bool fill_unless_small(size_t off, uint8_t byte, size_t n);

  // A huge page: where the file system keeps the page cache in large
  // pieces (ext4 on recent kernels), one fault maps a chunk whole.
  static constexpr size_t kChunk = size_t(2) << 20;
  static constexpr int kResident = 20; // chunks kept in the page tables, in all

 private:
  enum class Op { read, write, fill, fill_unless_small };
  // The access falls inside the chunk used last, prepared for it: a run
  // of sectors there needs no other look (the usual case, inline).
  bool ready(size_t off, size_t n, bool store) const {
    const size_t c = off / kChunk;
    return n != 0 && off >= low_ && off <= usable_ && n <= usable_ - off && c == (off + n - 1) / kChunk &&
           (last_.load(std::memory_order_relaxed) | long(!store)) == long(c) * 2 + 1;
  }
  // Sectors go in order: the lines of the copy after next are asked for
  // now, so that it finds them in the cache (a prefetch never faults).
  void ahead(size_t off, size_t n, bool store) const {
    for (size_t k = 0; k < n; k += 64)
      store ? __builtin_prefetch(base_ + off + 2 * n + k, 1) : __builtin_prefetch(base_ + off + 2 * n + k);
  }
  bool copy(Op op, size_t off, void* dst, const void* src, uint8_t byte, size_t n);
  bool failed(size_t off, size_t n); // the copy faulted: false
  static bool guarded(Op op, uint8_t* at, void* dst, const void* src, uint8_t byte, size_t n);
  // Makes the chunks of [off, off + n) the most recent, dropping the
  // oldest resident ones (of any mapping) from the page tables; a chunk
  // that comes in, or is stored into for the first time since, has its
  // page tables prepared at once. False when the access is a
  // fill_unless_small the file calls should make.
  bool touch(size_t off, size_t n, Op op);
  void release();
  friend struct Residents;

  FileIo* io_ = nullptr;
  uint8_t* base_ = nullptr;
  size_t len_ = 0;    // the whole mapping
  size_t low_ = 0;    // the part from here ...
  size_t usable_ = 0; // ... to here, below the file-size limit
  bool writable_ = false;
  std::vector<bool> broken_; // chunks left to the file calls
  // The chunk touched last while it is among the resident ones, times
  // two, plus one when it is prepared for stores; or -1: a run of
  // accesses there needs no look at the others.
  std::atomic<long> last_{-1};
  // The chunk whose fill_unless_small went to the file calls last (cached
  // in small pages), or -1.
  std::atomic<long> by_file_{-1};
};

} // namespace rz
