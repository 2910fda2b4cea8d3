/*
 * Works out where each unit's volume goes on a PC disk and builds the boot records that describe
 * it. lay_out_pc_disk comes first; build_mbr and build_ebr then turn its layout into sectors, both
 * through start_record and put_entry. Blocks in a layout are absolute and become relative only as
 * an entry is written.
 */
#include "tools/pc_disk.h"

#include <algorithm>
#include <cstring>

#include "platform/le.h"

namespace rz {
namespace {

constexpr int kLastCylinder = 1023; // the highest a partition entry's ten bits give
constexpr int kEntryBoot = 0, kEntryFirst = 1, kEntryType = 4, kEntryLast = 5, kEntryLba = 8, kEntrySize = 12;
constexpr int kSignature = 510;

int64_t round_up(int64_t n, int64_t to) { return (n + to - 1) / to * to; }

// The CHS bytes come from the absolute block; only the LBA field counts from `from`. blocks must
// be at least 1, for the last sector is first + blocks - 1.
void put_entry(uint8_t* sector, int slot, uint8_t type, int64_t first, int64_t blocks, int64_t from, int heads) {
  uint8_t* e = sector + kPartTable + slot * kPartEntrySize;
  e[kEntryBoot] = 0x00;
  const auto a = chs_bytes(first, heads), z = chs_bytes(first + blocks - 1, heads);
  std::copy(a.begin(), a.end(), e + kEntryFirst);
  e[kEntryType] = type;
  std::copy(z.begin(), z.end(), e + kEntryLast);
  w32l(e + kEntryLba, uint32_t(first - from));
  w32l(e + kEntrySize, uint32_t(blocks));
}

// Clearing the whole sector leaves the entries that are not written later empty, of type 0.
void start_record(uint8_t* sector) {
  std::memset(sector, 0, kSectorSize);
  sector[kSignature] = 0x55;
  sector[kSignature + 1] = 0xAA;
}

} // namespace

namespace {

// The partitions with unit 0 from block `first`, each logical drive a
// track after its record at the next cylinder.
PcLayout lay_out_from(const Geometry& g, const std::vector<UnitSpan>& units, int64_t first) {
  PcLayout l;
  l.heads = g.heads;
  const int64_t cyl = l.cylinder_blocks();
  int64_t end = 0; // the block after the last partition placed
  for (size_t n = 0; n < units.size(); ++n) {
    PcPartition p{int(n), units[n].first, first, units[n].blocks, -1};
    if (n > 0) {
      // With 4 heads a cylinder is 68 blocks: a unit 0 that ends just before 10404, or 153 whole
      // cylinders, puts the next record there and its volume at 10421.
      p.ebr = round_up(end, cyl);
      p.start = p.ebr + kSectorsPerTrack;
      if (n == 1) l.ext_start = p.ebr;
    }
    end = p.start + p.blocks;
    l.parts.push_back(p);
  }
  if (units.size() > 1) l.ext_blocks = round_up(end, cyl) - l.ext_start;
  l.cylinders = int(std::max<int64_t>(g.cylinders, round_up(end, cyl) / cyl));
  return l;
}

} // namespace

PcLayout lay_out_pc_disk(const Geometry& g, const std::vector<UnitSpan>& units) {
  PcLayout kept = lay_out_from(g, units, units.at(0).first);
  // Starting on the track after the master boot record would not move such a unit 0 down.
  if (units[0].first <= kSectorsPerTrack) return kept;
  PcLayout packed = lay_out_from(g, units, kSectorsPerTrack);
  return packed.cylinders < kept.cylinders ? packed : kept;
}

std::array<uint8_t, 3> chs_bytes(int64_t b, int heads) {
  int64_t c = b / (int64_t(heads) * kSectorsPerTrack);
  int h = int(b / kSectorsPerTrack % heads), s = int(b % kSectorsPerTrack) + 1;
  if (c > kLastCylinder) {
    c = kLastCylinder;
    h = heads - 1;
    s = kSectorsPerTrack;
  }
  // Cylinder bits 8 and 9 go into the top of the sector byte: block 20875 on 4 heads is 306/3/17,
  // giving 03 51 32.
  return {uint8_t(h), uint8_t(s | (c >> 2 & 0xC0)), uint8_t(c)};
}

void build_mbr(const PcLayout& l, uint8_t* sector) {
  start_record(sector);
  std::memcpy(sector, kGiveBackBoot, sizeof kGiveBackBoot);
  const PcPartition& p = l.parts.at(0);
  put_entry(sector, 0, kTypeFat12, p.start, p.blocks, 0, l.heads);
  if (l.ext_blocks) put_entry(sector, 1, kTypeExtended, l.ext_start, l.ext_blocks, 0, l.heads);
}

void build_ebr(const PcLayout& l, size_t k, uint8_t* sector) {
  start_record(sector);
  const PcPartition& p = l.parts.at(k);
  put_entry(sector, 0, kTypeFat12, p.start, p.blocks, p.ebr, l.heads);
  // The last drive gets no link, which ends the chain.
  if (k + 1 < l.parts.size()) {
    const PcPartition& next = l.parts[k + 1];
    put_entry(sector, 1, kTypeExtended, next.ebr, next.start + next.blocks - next.ebr, l.ext_start, l.heads);
  }
}

} // namespace rz
