/*
 * Reads a PC disk by sector number from a raw file, a fixed VHD or a dynamic VHD. open() tells the
 * form from the cookies at the file's two ends and passes a VHD through check_footer, and a
 * dynamic one on through check_header, which store the sizes and offsets found. load_table() comes
 * next and must succeed before read() is used on a dynamic VHD, since it fills the block table and
 * sizes the bitmap buffer. Offsets taken from the file are checked against its size before
 * anything is read through them.
 */
#include "tools/pc_in.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/be.h"
#include "tools/vhd.h"
#include "tools/vhd_dynamic.h"

namespace rz {
namespace {

constexpr uint32_t kMaxBlockBytes = 256u << 20; // far above the 2 MiB every maker uses

std::string hex(uint32_t v) {
  char s[16];
  std::snprintf(s, sizeof s, "0x%08X", v);
  return s;
}

bool is_cookie(const uint8_t* p, const char* cookie) { return std::memcmp(p, cookie, 8) == 0; }

// v & (v - 1) clears the lowest set bit, so 512 gives 0 and 768 gives 512. Zero has no bit to
// clear and is ruled out first.
bool power_of_two(uint32_t v) { return v && !(v & (v - 1)); }

// Whether [a, a + an) and [b, b + bn) share a byte.
bool overlap(uint64_t a, uint64_t an, uint64_t b, uint64_t bn) { return a < b + bn && b < a + an; }

} // namespace

const char* form_name(PcIn::Form f) {
  switch (f) {
  case PcIn::Form::raw: return "a raw disk";
  case PcIn::Form::fixed_vhd: return "a fixed VHD";
  case PcIn::Form::dynamic_vhd: return "a dynamic VHD";
  }
  return "";
}

PcIn::~PcIn() {
  if (fd_ >= 0) io_.close(fd_);
}

std::string PcIn::open(const std::string& path) {
  path_ = path;
  std::string why;
  fd_ = open_regular(io_, path, O_RDONLY, &why);
  // An empty reason stands for a file that does not exist.
  if (fd_ < 0) return why.empty() ? io_error(path, "cannot open", ENOENT) : why;
  struct stat st{};
  if (io_.fstat(fd_, &st) < 0) return io_error(path, "cannot read", errno);
  // Device and inode identify the file itself, whatever path leads to it.
  id_ = {st.st_dev, st.st_ino};
  file_bytes_ = st.st_size;
  if (file_bytes_ % 512)
    return path + ": holds " + std::to_string(file_bytes_) + " bytes, not whole sectors of 512";
  uint8_t first[kVhdFooterSize] = {}, last[kVhdFooterSize] = {};
  // A shorter file leaves both buffers zero, so no cookie matches; an empty file becomes a raw
  // disk of 0 blocks.
  if (file_bytes_ >= kVhdFooterSize) {
    if (int err = read_all(io_, fd_, first, sizeof first, 0)) return io_error(path, "cannot read", err);
    if (int err = read_all(io_, fd_, last, sizeof last, off_t(file_bytes_ - kVhdFooterSize)))
      return io_error(path, "cannot read", err);
  }
  if (!is_cookie(last, "conectix")) {
    // A dynamic VHD keeps a copy of its footer at the start, so the cookie there without one at
    // the end points to a file cut short. Taking it as raw would present the VHD's own headers as
    // disk sectors.
    if (is_cookie(first, "conectix"))
      return path + ": a VHD whose footer at its end is missing (only its copy at the start is there)";
    form_ = Form::raw;
    blocks_ = file_bytes_ / 512;
    return {};
  }
  return check_footer(last);
}

std::string PcIn::check_footer(const uint8_t* f) {
  // Checked first, because every later decision rests on fields of this footer.
  const uint32_t stored = r32b(f + kVhdChecksum), sum = vhd_checksum(f);
  if (stored != sum)
    return path_ + ": the VHD footer's checksum is " + hex(stored) + ", not the " + hex(sum) +
           " of its bytes: the footer is damaged";
  const uint32_t type = r32b(f + kVhdDiskType);
  const uint64_t size = r64b(f + kVhdCurrentSize);
  if (type == kVhdDifferencing)
    return path_ + ": a differencing VHD, whose data lies in its parent (qemu-img convert makes it whole)";
  if (type != kVhdFixed && type != kVhdDynamic)
    return path_ + ": the VHD footer gives disk type " + std::to_string(type) + ", neither fixed (2) nor dynamic (3)";
  if (size % 512) return path_ + ": the VHD footer gives a disk of " + std::to_string(size) + " bytes, not whole sectors";
  if (type == kVhdFixed) {
    // The footer was found, so the file is at least that long and the subtraction cannot go below
    // zero. A file of 1567232 bytes must give a disk of 1566720.
    if (size != uint64_t(file_bytes_ - kVhdFooterSize))
      return path_ + ": a fixed VHD of " + std::to_string(file_bytes_ - kVhdFooterSize) +
             " bytes of data whose footer gives " + std::to_string(size);
    form_ = Form::fixed_vhd;
    blocks_ = int64_t(size / 512);
    return {};
  }
  // At most 2^31 sectors: a dynamic VHD's table reaches no further.
  if (size > (uint64_t(1) << 40)) return path_ + ": the VHD footer gives a disk of " + std::to_string(size) + " bytes";
  form_ = Form::dynamic_vhd;
  blocks_ = int64_t(size / 512);
  return check_header(f);
}

std::string PcIn::check_header(const uint8_t* f) {
  const uint64_t at = r64b(f + kVhdDataOffset), data_end = uint64_t(file_bytes_ - kVhdFooterSize);
  // The header must lie behind the footer's copy at the start and before the footer at the end.
  // Testing at > data_end first keeps the subtraction from wrapping, and at + size is avoided
  // because a huge offset could overflow it.
  if (at < kVhdFooterSize || at > data_end || data_end - at < kVhdHeaderSize)
    return path_ + ": the VHD footer puts the dynamic header at byte " + std::to_string(at) + ", outside the file";
  uint8_t h[kVhdHeaderSize];
  if (int err = read_all(io_, fd_, h, sizeof h, off_t(at))) return io_error(path_, "cannot read", err);
  if (!is_cookie(h, "cxsparse")) return path_ + ": no dynamic header (cxsparse) at byte " + std::to_string(at);
  const uint32_t stored = r32b(h + kDynChecksum), sum = vhd_header_checksum(h);
  if (stored != sum)
    return path_ + ": the VHD dynamic header's checksum is " + hex(stored) + ", not the " + hex(sum) +
           " of its bytes: the header is damaged";
  block_bytes_ = r32b(h + kDynBlockSize);
  // At least 512 and a power of two makes every block a whole number of sectors; the upper limit
  // bounds the bitmap buffer and the sums made with the block size.
  if (!power_of_two(block_bytes_) || block_bytes_ < 512 || block_bytes_ > kMaxBlockBytes)
    return path_ + ": the VHD dynamic header gives blocks of " + std::to_string(block_bytes_) +
           " bytes, not a power of two from 512 to 256 MiB";
  // Rounds up: a 5 MiB disk in blocks of 2 MiB needs 3 entries. The size limit in check_footer
  // keeps the result within 32 bits, even for blocks of 512 bytes.
  const uint64_t need = (uint64_t(blocks_) * 512 + block_bytes_ - 1) / block_bytes_;
  const uint32_t max = r32b(h + kDynMaxEntries);
  if (max < need)
    return path_ + ": the VHD block table has " + std::to_string(max) + " entries, fewer than the " +
           std::to_string(need) + " blocks of its disk";
  // A table may have more entries than the disk needs; the extra ones are neither loaded nor
  // checked.
  entries_ = uint32_t(need);
  table_at_ = r64b(h + kDynTableOffset);
  if (table_at_ > data_end || data_end - table_at_ < uint64_t(entries_) * 4)
    return path_ + ": the VHD block table at byte " + std::to_string(table_at_) + " lies past the end of the file";
  if (overlap(table_at_, uint64_t(entries_) * 4, at, kVhdHeaderSize))
    return path_ + ": the VHD block table lies over the dynamic header";
  header_at_ = at;
  bitmap_bytes_ = vhd_bitmap_bytes(block_bytes_);
  return {};
}

// Reads the table and refuses any entry that points outside the file, over the headers or into
// another block. Call it after open() has succeeded; for a raw disk or a fixed VHD there is
// nothing to do.
std::string PcIn::load_table() {
  if (form_ != Form::dynamic_vhd) return {};
  std::vector<uint8_t> bytes(size_t(entries_) * 4);
  if (int err = read_all(io_, fd_, bytes.data(), bytes.size(), off_t(table_at_))) return io_error(path_, "cannot read", err);
  table_.resize(entries_);
  const uint64_t data_end = uint64_t(file_bytes_ - kVhdFooterSize);
  // In the file a block is its sector bitmap followed by its data. An entry gives the sector where
  // the bitmap starts.
  const uint64_t span = uint64_t(bitmap_bytes_) + block_bytes_;
  std::vector<std::pair<uint64_t, uint32_t>> used; // a block's first byte, its number
  for (uint32_t i = 0; i < entries_; ++i) {
    table_[i] = r32b(&bytes[size_t(i) * 4]);
    if (table_[i] == kVhdUnused) continue;
    const uint64_t from = uint64_t(table_[i]) * 512;
    const std::string which = path_ + ": block " + std::to_string(i) + " of the VHD's block table";
    if (from > data_end || data_end - from < span)
      return which + " lies past the end of the file (bytes " + std::to_string(from) + " to " +
             std::to_string(from + span) + " of " + std::to_string(file_bytes_) + ")";
    if (overlap(from, span, 0, kVhdFooterSize) || overlap(from, span, header_at_, kVhdHeaderSize) ||
        overlap(from, span, table_at_, uint64_t(entries_) * 4))
      return which + " lies over the VHD's headers";
    used.push_back({from, i});
  }
  // All blocks have the same span, so once they are sorted by first byte, any overlap shows
  // between neighbours. Two entries with the same sector are caught too.
  std::sort(used.begin(), used.end());
  for (size_t k = 1; k < used.size(); ++k)
    if (used[k].first < used[k - 1].first + span)
      return path_ + ": blocks " + std::to_string(std::min(used[k - 1].second, used[k].second)) + " and " +
             std::to_string(std::max(used[k - 1].second, used[k].second)) +
             " of the VHD's block table overlap";
  map_.resize(size_t(bitmap_bytes_));
  return {};
}

// Gives 0 or an error number. b must lie within the disk: the raw and fixed forms go straight to
// its offset, and a dynamic one throws from at() when b is past the table.
int PcIn::read(int64_t b, uint8_t* sector) {
  if (form_ != Form::dynamic_vhd) return read_all(io_, fd_, sector, 512, off_t(b * 512));
  // With blocks of 2 MiB, sector 5000 is byte 2560000: block 1, sector 904 in it. Its bitmap bit
  // is the highest one of byte 113, as bits count down from the top.
  const int64_t at = b * 512, blk = at / block_bytes_, s = at % block_bytes_ / 512;
  const uint32_t e = table_.at(size_t(blk));
  // The bitmap last read is kept, so reading a block's sectors in order loads its bitmap once.
  if (e != kVhdUnused && map_of_ != blk) {
    if (int err = read_all(io_, fd_, map_.data(), map_.size(), off_t(uint64_t(e) * 512))) return err;
    map_of_ = blk;
  }
  // A block never written, or a sector its bitmap leaves out, reads as zeros.
  if (e == kVhdUnused || !(map_[size_t(s / 8)] >> (7 - s % 8) & 1)) {
    std::memset(sector, 0, 512);
    return 0;
  }
  // The data starts behind the bitmap: with entry 4, a bitmap of 512 bytes and sector 904, at byte
  // 2048 + 512 + 462848 = 465408.
  return read_all(io_, fd_, sector, 512, off_t(uint64_t(e) * 512 + uint64_t(bitmap_bytes_) + uint64_t(s) * 512));
}

} // namespace rz
