// The keep record, byte by byte.
#include "formats/keep_record.h"

#include <zlib.h>

#include <cstring>

#include "platform/le.h"

namespace rz {
namespace {

// Packs the sectors saved before a destructive change into one checksummed record and unpacks them
// again. Both encoders go through frame, fill in the body and finish with seal, which must come
// last because the CRC covers the body. On the way back, each decoder first asks keep_kind, which
// in turn relies on keep_sealed, and copies nothing unless the kind matches. The two size
// functions serve both directions, so a change of layout has to be made there as well as in the
// encoder and decoder.
constexpr char kMagic[4] = {'R', 'Z', 'K', 'P'};
constexpr uint8_t kVersion = 1;

// The inner call with a null pointer yields zlib's starting value for a CRC.
uint32_t crc(const uint8_t* p, size_t n) { return uint32_t(::crc32(::crc32(0, nullptr, 0), p, uInt(n))); }

// The head of a record of `body` bytes after it, the CRC still to come.
std::vector<uint8_t> frame(KeepKind what, uint16_t n, size_t body) {
  // The zeros also supply the unused byte after the head number in a track record, which
  // encode_keep never writes.
  std::vector<uint8_t> b(kKeepHead + body, 0);
  std::memcpy(b.data(), kMagic, 4);
  b[4] = uint8_t(what);
  b[5] = kVersion;
  w16l(b.data() + 6, n);
  return b;
}

std::vector<uint8_t> seal(std::vector<uint8_t> b) {
  w32l(b.data() + 8, crc(b.data() + kKeepHead, b.size() - kKeepHead));
  return b;
}

// Two blocks, for example, take 12 + 1024 + 2 * 516 = 2068 bytes.
size_t alts_size(size_t n) { return kKeepHead + 2 * kKeepSector + n * (4 + kKeepSector); }
// A track of 17 sectors takes 12 + 4 + 512 + 17 * 514 = 9266 bytes.
size_t track_size(size_t n) { return kKeepHead + 4 + kKeepSector + n * (2 + kKeepSector); }

} // namespace

// Needs k.data to hold 512 bytes for each number in k.blk, in the same order.
std::vector<uint8_t> encode_keep(const KeptAlts& k) {
  const uint16_t n = uint16_t(k.blk.size());
  std::vector<uint8_t> b = frame(KeepKind::alts, n, alts_size(n) - kKeepHead);
  uint8_t* p = b.data() + kKeepHead;
  std::memcpy(p, k.before.data(), kKeepSector);
  std::memcpy(p + kKeepSector, k.after.data(), kKeepSector);
  p += 2 * kKeepSector;
  for (uint16_t i = 0; i < n; ++i, p += 4 + kKeepSector) {
    w32l(p, k.blk[i]);
    std::memcpy(p + 4, k.data.data() + size_t(i) * kKeepSector, kKeepSector);
  }
  return seal(std::move(b));
}

std::vector<uint8_t> encode_keep(const KeptTrack& k) {
  const uint16_t n = uint16_t(k.ilv.size());
  std::vector<uint8_t> b = frame(KeepKind::track, n, track_size(n) - kKeepHead);
  uint8_t* p = b.data() + kKeepHead;
  w16l(p, k.cyl);
  p[2] = k.head;
  std::memcpy(p + 4, k.rec.data(), kKeepSector);
  // The sectors start after the whole table: with n = 17 the table is at offset 528 and the data
  // at 562.
  uint8_t* tab = p + 4 + kKeepSector;
  for (uint16_t i = 0; i < n; ++i) {
    tab[2 * i] = k.ilv[i].flag;
    tab[2 * i + 1] = k.ilv[i].sec;
  }
  if (n > 0) std::memcpy(tab + 2 * n, k.data.data(), size_t(n) * kKeepSector); // data() of none may be null
  return seal(std::move(b));
}

bool keep_sealed(const uint8_t* b, size_t size) {
  // The length comes first, since the magic number and the CRC field are read from the head.
  if (size < kKeepHead || std::memcmp(b, kMagic, 4) != 0) return false;
  return r32l(b + 8) == crc(b + kKeepHead, size - kKeepHead);
}

KeepKind keep_kind(const uint8_t* b, size_t size) {
  // keep_sealed also guarantees the 12 bytes of head that the reads below depend on.
  if (!keep_sealed(b, size) || b[5] != kVersion) return KeepKind::none;
  const size_t n = r16l(b + 6);
  // The length must match n exactly, which keeps the decoders' loops inside the buffer; an extra
  // byte at the end makes the record none.
  if (b[4] == uint8_t(KeepKind::alts) && size == alts_size(n)) return KeepKind::alts;
  if (b[4] == uint8_t(KeepKind::track) && size == track_size(n)) return KeepKind::track;
  return KeepKind::none;
}

bool decode_keep(const uint8_t* b, size_t size, KeptAlts* k) {
  if (keep_kind(b, size) != KeepKind::alts) return false;
  const uint16_t n = r16l(b + 6);
  const uint8_t* p = b + kKeepHead;
  std::memcpy(k->before.data(), p, kKeepSector);
  std::memcpy(k->after.data(), p + kKeepSector, kKeepSector);
  p += 2 * kKeepSector;
  // Resizing drops whatever an earlier use of *k left beyond n.
  k->blk.resize(n);
  k->data.resize(size_t(n) * kKeepSector);
  for (uint16_t i = 0; i < n; ++i, p += 4 + kKeepSector) {
    k->blk[i] = r32l(p);
    std::memcpy(k->data.data() + size_t(i) * kKeepSector, p + 4, kKeepSector);
  }
  return true;
}

bool decode_keep(const uint8_t* b, size_t size, KeptTrack* k) {
  if (keep_kind(b, size) != KeepKind::track) return false;
  const uint16_t n = r16l(b + 6);
  const uint8_t* p = b + kKeepHead;
  k->cyl = r16l(p);
  k->head = p[2];
  std::memcpy(k->rec.data(), p + 4, kKeepSector);
  const uint8_t* tab = p + 4 + kKeepSector;
  k->ilv.resize(n);
  for (uint16_t i = 0; i < n; ++i) k->ilv[i] = {tab[2 * i], tab[2 * i + 1]};
  k->data.assign(tab + 2 * n, tab + 2 * n + size_t(n) * kKeepSector);
  return true;
}

} // namespace rz
