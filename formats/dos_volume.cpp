// The MS-DOS structures of a volume, byte by byte.
#include "formats/dos_volume.h"

#include <cstring>

#include "platform/le.h"

namespace rz {

namespace {
// Lays out a volume's boot record, first FAT sector and label entry in buffers the caller
// supplies, and reads the boot record back. Each builder clears its area first and then stores
// only the fields that matter, so the gaps end up zero. The encoder and decoder use the same
// offsets and little-endian helpers, which lets a parameter block survive the round trip. The
// decoder goes by the signature alone and does not compare the OEM name.
constexpr char kOem[8] = {'Q', 'u', 'a', 'r', 'n', ' ', '3', '1'};
} // namespace

void encode_boot_record(const BootRecord& b, uint8_t* buf, size_t size) {
  std::memset(buf, 0, size);
  std::memcpy(buf + kBrOem, kOem, sizeof kOem);
  w16l(buf + kBrBps, b.bytes_per_sector);
  buf[kBrSpc] = b.sectors_per_cluster;
  w16l(buf + kBrRes, b.reserved_sectors);
  buf[kBrNfats] = b.fats;
  w16l(buf + kBrRootEnt, b.root_entries);
  w16l(buf + kBrTotal, b.total_sectors);
  buf[kBrMedia] = b.media;
  w16l(buf + kBrSpf, b.sectors_per_fat);
  w16l(buf + kBrSpt, b.sectors_per_track);
  w16l(buf + kBrHeads, b.heads);
  w16l(buf + kBrHidden, b.hidden_sectors);
  buf[size - 2] = 0x55;
  buf[size - 1] = 0xAA;
}

bool decode_boot_record(const uint8_t* s, size_t size, BootRecord* b) {
  // Needs size to be at least 2; on false, *b is left as it was.
  if (s[size - 2] != 0x55 || s[size - 1] != 0xAA) return false;
  b->bytes_per_sector = r16l(s + kBrBps);
  b->sectors_per_cluster = s[kBrSpc];
  b->reserved_sectors = r16l(s + kBrRes);
  b->fats = s[kBrNfats];
  b->root_entries = r16l(s + kBrRootEnt);
  b->total_sectors = r16l(s + kBrTotal);
  b->media = s[kBrMedia];
  b->sectors_per_fat = r16l(s + kBrSpf);
  b->sectors_per_track = r16l(s + kBrSpt);
  b->heads = r16l(s + kBrHeads);
  b->hidden_sectors = r16l(s + kBrHidden);
  return true;
}

void mkfat0(uint8_t* buf, uint16_t secsize, uint8_t mtype) {
  std::memset(buf, 0, secsize);
  // The two reserved entries of a 12-bit FAT.
  buf[0] = mediabyte(mtype);
  // Two 12-bit entries share three bytes: F8 FF FF reads as 0xFF8 and 0xFFF.
  buf[1] = 0xFF;
  buf[2] = 0xFF;
}

void mklabel(uint8_t* buf, const char* label, uint16_t time, uint16_t date) {
  std::memset(buf, 0, kDeSize);
  int i = 0;
  // The length is tested before the character, so a label of 11 characters needs no terminator.
  for (; i < kLabelLen && label[i] != '\0'; ++i) buf[kDeName + i] = static_cast<uint8_t>(label[i]);
  for (; i < kLabelLen; ++i) buf[kDeName + i] = ' ';
  buf[kDeAttr] = kAttrLabel;
  w16l(buf + kDeTime, time);
  w16l(buf + kDeDate, date);
}

} // namespace rz
