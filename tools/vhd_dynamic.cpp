/*
 * Packs a raw disk into a dynamic VHD, leaving out blocks that hold only zeros. The writer goes
 * through the raw disk block by block, appends each block in use behind its bitmap and notes its
 * sector in a table kept in memory. The footer's copy, header and table go into the space left at
 * the front once the table is complete, and the footer closes the file. Both builders fill their
 * other fields before taking the checksum.
 */
#include "tools/vhd_dynamic.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "tools/be.h"

namespace rz {
namespace {

// Skips the four bytes at skip, so the result is the same whatever the checksum field holds.
uint32_t ones_complement_sum(const uint8_t* p, int n, int skip) {
  uint32_t sum = 0;
  for (int i = 0; i < n; ++i)
    if (i < skip || i >= skip + 4) sum += p[i];
  return ~sum;
}

int64_t round_up(int64_t n, int64_t to) { return (n + to - 1) / to * to; }

bool all_zero(const std::vector<uint8_t>& b) {
  return std::all_of(b.begin(), b.end(), [](uint8_t c) { return c == 0; });
}

} // namespace

uint32_t vhd_header_checksum(const uint8_t* h) { return ones_complement_sum(h, kVhdHeaderSize, kDynChecksum); }

// A block of 2 MiB has 4096 sectors, so 4096 bits or 512 bytes: exactly one sector.
int64_t vhd_bitmap_bytes(uint32_t block_bytes) { return round_up(int64_t(block_bytes) / 512 / 8, 512); }

void build_dynamic_header(uint32_t entries, uint32_t block_bytes, uint64_t table_offset, uint8_t* h) {
  std::memset(h, 0, kVhdHeaderSize);
  std::memcpy(h + kDynCookie, "cxsparse", 8);
  w64b(h + kDynDataOffset, ~uint64_t(0));
  w64b(h + kDynTableOffset, table_offset);
  w32b(h + kDynVersion, 0x00010000);
  w32b(h + kDynMaxEntries, entries);
  w32b(h + kDynBlockSize, block_bytes);
  w32b(h + kDynChecksum, vhd_header_checksum(h));
}

void build_dynamic_footer(const VhdDisk& d, uint8_t* f) {
  build_vhd_footer(d, f);
  w64b(f + kVhdDataOffset, kVhdFooterSize); // the dynamic header follows the copy
  w32b(f + kVhdDiskType, kVhdDynamic);
  // build_vhd_footer describes a fixed disk; the two fields changed above make a new checksum
  // necessary.
  w32b(f + kVhdChecksum, vhd_checksum(f));
}

std::string write_dynamic_vhd(OutFile& raw, const VhdDisk& d, OutFile& out) {
  const int64_t bytes = d.bytes();
  const uint32_t entries = uint32_t(round_up(bytes, kVhdBlockBytes) / kVhdBlockBytes);
  const int64_t table_at = kVhdFooterSize + kVhdHeaderSize;
  const int64_t bitmap = vhd_bitmap_bytes(kVhdBlockBytes);
  // All ones marks a block as unused, so blocks skipped below need no entry written.
  std::vector<uint8_t> table(size_t(round_up(int64_t(entries) * 4, 512)), 0xFF);
  std::vector<uint8_t> block(kVhdBlockBytes), map(size_t(bitmap), 0xFF);
  int64_t end = table_at + int64_t(table.size()); // where the next block goes
  auto fail = [&](int err) { return io_error(out.path(), "cannot write", err); };
  for (uint32_t i = 0; i < entries; ++i) {
    const int64_t at = int64_t(i) * kVhdBlockBytes, n = std::min<int64_t>(kVhdBlockBytes, bytes - at);
    // The last block may be read only in part; clearing keeps the previous block's data out of its
    // tail and out of the zero test.
    std::fill(block.begin(), block.end(), 0);
    if (int err = raw.read_at(block.data(), size_t(n), off_t(at))) return io_error(raw.path(), "cannot read back", err);
    if (all_zero(block)) continue;
    // Entries count sectors: the first block in use of a small disk begins at byte 2048, entry 4.
    w32b(table.data() + 4 * i, uint32_t(end / 512));
    if (int err = out.write_at(map.data(), map.size(), off_t(end))) return fail(err);
    if (int err = out.write_at(block.data(), block.size(), off_t(end + bitmap))) return fail(err);
    end += bitmap + kVhdBlockBytes;
  }
  uint8_t footer[kVhdFooterSize], header[kVhdHeaderSize];
  build_dynamic_footer(d, footer);
  build_dynamic_header(entries, kVhdBlockBytes, uint64_t(table_at), header);
  if (int err = out.write_at(footer, sizeof footer, 0)) return fail(err);
  if (int err = out.write_at(header, sizeof header, kVhdFooterSize)) return fail(err);
  if (int err = out.write_at(table.data(), table.size(), off_t(table_at))) return fail(err);
  // With every block skipped, end is still just behind the table, and the footer goes there.
  if (int err = out.write_at(footer, sizeof footer, off_t(end))) return fail(err);
  return {};
}

} // namespace rz
