#include "emu/kept_slots.h"

#include <sys/stat.h>

#include <cerrno>

namespace rz {

namespace {

// A slot as read: whether it holds a sealed copy, and the copy.
struct Slot : KeptSlot {
  bool used = false;
};

off_t slot_at(const Geometry& g, int k) { return off_t(kept_area(g) + k * kKeptSlotBytes); }

// Reads both slots; a file that ends at its track records has none.
int read_slots(FileIo& io, int fd, const Geometry& g, Slot (&s)[2]) {
  struct stat st{};
  if (io.fstat(fd, &st) < 0) return errno;
  if (st.st_size < kept_file_size(g)) return 0;
  std::vector<uint8_t> b(static_cast<size_t>(kKeptSlotBytes));
  for (int k = 0; k < 2; ++k) {
    if (int err = read_all(io, fd, b.data(), b.size(), slot_at(g, k))) return err;
    s[k].used = decode_kept_slot(b.data(), &s[k]);
  }
  return 0;
}

int current(const Slot (&s)[2]) {
  if (s[0].used && s[1].used) return kept_later(s[1].gen, s[0].gen) ? 1 : 0;
  return s[0].used ? 0 : s[1].used ? 1 : -1;
}

// fdatasync is enough here: it takes the file's size along, which a
// first copy sets.
int clear_slot(FileIo& io, int fd, const Geometry& g, int k, bool flush) {
  const uint8_t zero[kKeptSlotHead] = {};
  if (int err = write_all(io, fd, zero, sizeof zero, slot_at(g, k))) return err;
  return flush && io.fdatasync(fd) < 0 ? errno : 0;
}

} // namespace

int kept_get(FileIo& io, int fd, const Geometry& g, std::vector<uint8_t>* copy, int* err) {
  Slot s[2];
  if ((*err = read_slots(io, fd, g, s)) != 0) return -1;
  const int k = current(s);
  if (k < 0) return 0;
  *copy = std::move(s[k].copy);
  return 1;
}

int kept_put(FileIo& io, int fd, const Geometry& g, const std::vector<uint8_t>& copy) {
  if (copy.size() > kKeptMaxCopy) return EFBIG;
  Slot s[2];
  if (int err = read_slots(io, fd, g, s)) return err;
  const int cur = current(s);
  const int k = cur == 0 ? 1 : 0;
  const std::vector<uint8_t> b = encode_kept_slot({cur < 0 ? 1 : s[cur].gen + 1, copy});
  // The slots take their room once; what is never written reads as zeros.
  struct stat st{};
  if (io.fstat(fd, &st) < 0) return errno;
  if (st.st_size < kept_file_size(g) && io.ftruncate(fd, off_t(kept_file_size(g))) < 0) return errno;
  if (int err = write_all(io, fd, b.data(), b.size(), slot_at(g, k))) return err;
  if (io.fdatasync(fd) < 0) return errno;
  // The new copy is current now; the old one must not come back later.
  return s[1 - k].used ? clear_slot(io, fd, g, 1 - k, true) : 0;
}

int kept_clear(FileIo& io, int fd, const Geometry& g, bool flush) {
  Slot s[2];
  if (int err = read_slots(io, fd, g, s)) return err;
  const int cur = current(s);
  // The older first, flushed: clearing the current one last never revives
  // it.
  const int older = 1 - (cur < 0 ? 0 : cur), last = cur < 0 ? 0 : cur;
  if (s[older].used)
    if (int err = clear_slot(io, fd, g, older, true)) return err;
  return s[last].used ? clear_slot(io, fd, g, last, flush) : 0;
}

} // namespace rz
