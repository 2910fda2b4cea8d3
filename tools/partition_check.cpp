/*
 * Compares the partition tables on a disk with a layout and stops at the first difference, which
 * comes back as one line of text. match_partitions starts at the master boot record and goes on to
 * the extended boot record of each logical drive. One sector buffer takes each record in turn, and
 * its entries become absolute blocks before they are compared. The blocks read come from the
 * layout, not from the links on the disk.
 */
#include "tools/partition_check.h"

#include <cstdio>

#include "platform/le.h"

namespace rz {
namespace {

constexpr int kType = 4, kLba = 8, kSize = 12;

struct Entry {
  uint8_t type;
  int64_t first; // absolute block
  int64_t blocks;
};

// An entry's first sector is relative, and base makes it absolute: 0 in the master boot record,
// the record's own block for a logical drive, the extended partition's start for a link. A drive
// whose record is at block 10404 and whose field says 17 starts at 10421.
Entry entry(const uint8_t* sector, int slot, int64_t base) {
  const uint8_t* e = sector + kPartTable + slot * kPartEntrySize;
  return {e[kType], base + int64_t(r32l(e + kLba)), int64_t(r32l(e + kSize))};
}

std::string type_text(uint8_t t) {
  char s[8];
  std::snprintf(s, sizeof s, "0x%02X", t);
  return s;
}

std::string name_of(const PcPartition& p, size_t k) {
  return k == 0 ? "logical unit 0's partition (the primary)"
                : "logical unit " + std::to_string(p.unit) + "'s partition (logical drive " + std::to_string(k) + ")";
}

// How entry e differs from the partition `what` expected of type t, or
// empty.
std::string differs(const Entry& e, const std::string& what, uint8_t t, int64_t first, int64_t blocks) {
  // Type 0 is tested first, so that an empty entry is reported as gone and not as a change of
  // type.
  if (e.type == 0) return what + " is gone: its entry is empty";
  if (e.type != t) return what + " is of type " + type_text(e.type) + ", not the " + type_text(t) + " it was";
  if (e.first != first)
    return what + " starts at block " + std::to_string(e.first) + ", not at block " + std::to_string(first) +
           " where it was";
  if (e.blocks != blocks)
    return what + " holds " + std::to_string(e.blocks) + " blocks, not the " + std::to_string(blocks) + " it held";
  return {};
}

std::string added(const Entry& e, const std::string& where) {
  return "an added partition: " + where + " holds one of type " + type_text(e.type) + " from block " +
         std::to_string(e.first) + ", which is no logical unit of the image";
}

// A read error is passed on as it came, and a sector without the signature is refused before its
// bytes are taken for entries.
std::string read_record(const ReadBlock& read, int64_t b, const std::string& what, uint8_t* sector) {
  if (std::string e = read(b, sector); !e.empty()) return e;
  if (sector[510] != 0x55 || sector[511] != 0xAA)
    return what + " at block " + std::to_string(b) + " has no 55 AA signature";
  return {};
}

} // namespace

std::string match_partitions(const PcLayout& l, const ReadBlock& read) {
  uint8_t s[512];
  if (std::string e = read_record(read, 0, "the master boot record", s); !e.empty()) return e;
  const PcPartition& p0 = l.parts.at(0);
  if (std::string d = differs(entry(s, 0, 0), name_of(p0, 0), kTypeFat12, p0.start, p0.blocks); !d.empty()) return d;
  const Entry ext = entry(s, 1, 0);
  // With a single unit ext_blocks is 0, and the second entry must then be empty.
  if (l.ext_blocks) {
    const std::string what = "the extended partition, holding logical units 1 to " + std::to_string(l.parts.size() - 1) + ",";
    if (std::string d = differs(ext, what, kTypeExtended, l.ext_start, l.ext_blocks); !d.empty()) return d;
  } else if (ext.type != 0) {
    return added(ext, "entry 2 of the master boot record");
  }
  for (int slot = 2; slot < 4; ++slot)
    if (Entry e = entry(s, slot, 0); e.type != 0)
      return added(e, "entry " + std::to_string(slot + 1) + " of the master boot record");

  // Each expected record in turn; each link was checked against the next
  // expected record before it is followed, so the walk ends.
  for (size_t k = 1; k < l.parts.size(); ++k) {
    const PcPartition& p = l.parts[k];
    const std::string what = name_of(p, k);
    if (std::string e = read_record(read, p.ebr, "the extended boot record of " + what, s); !e.empty()) return e;
    if (std::string d = differs(entry(s, 0, p.ebr), what, kTypeFat12, p.start, p.blocks); !d.empty()) return d;
    const Entry link = entry(s, 1, l.ext_start);
    if (k + 1 < l.parts.size()) {
      const PcPartition& next = l.parts[k + 1];
      const std::string nwhat = "the link to " + name_of(next, k + 1);
      // A link covers the next record, the rest of its track and the volume: a record at 136 with
      // 50 blocks from 153 makes 67.
      if (std::string d = differs(link, nwhat, kTypeExtended, next.ebr, next.start + next.blocks - next.ebr); !d.empty())
        return d;
    } else if (link.type != 0) {
      return "an added logical drive: the extended boot record of " + what + " links to another, at block " +
             std::to_string(link.first) + ", which is no logical unit of the image";
    }
    // The base matters here only to the block number in the message.
    for (int slot = 2; slot < 4; ++slot)
      if (Entry e = entry(s, slot, p.ebr); e.type != 0)
        return added(e, "entry " + std::to_string(slot + 1) + " of the extended boot record of " + what);
  }
  return {};
}

} // namespace rz
