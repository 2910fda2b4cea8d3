/*
 * Brings the partitions of a PC disk back into the logical units of a disk image. The image's
 * driver view gives the units, from which the expected partition layout is computed, and the PC
 * disk has to match it in size and partition table. A first pass over the blocks then counts the
 * differences, a second writes the differing blocks, and a sync comes before the report. Image
 * blocks are numbered linearly and pass through DriverView::source, so data for a listed sector
 * lands in its alternate.
 */
#include "tools/disk_import.h"

#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "emu/disk_image.h"
#include "tools/driver_view.h"
#include "tools/out_file.h"
#include "tools/partition_check.h"
#include "tools/pc_disk.h"
#include "tools/pc_in.h"
#include "tools/tool_fail.h"

namespace rz {
namespace {

// Splits a linear block number into track and sector, then the track into cylinder and head. With
// 4 heads and 17 sectors, block 1105 is track 65, so cylinder 16, head 1, sector 0. It holds
// references, so the image and the view must outlive it.
struct Target {
  DiskImage& img;
  const DriverView& view;

  bool formatted(int64_t b) const {
    const int64_t t = b / kSectorsPerTrack;
    return img.track(int(t / img.geometry().heads), int(t % img.geometry().heads)).formatted;
  }
  int read(int64_t b, uint8_t* s) {
    const int64_t t = b / kSectorsPerTrack;
    return img.read_sector(int(t / img.geometry().heads), int(t % img.geometry().heads), int(b % kSectorsPerTrack), s);
  }
  int write(int64_t b, const uint8_t* s) {
    const int64_t t = b / kSectorsPerTrack;
    return img.write_sector(int(t / img.geometry().heads), int(t % img.geometry().heads), int(b % kSectorsPerTrack), s);
  }
};

// The first track a unit's blocks go to that is unformatted, named.
std::string unformatted(Target& t, const PcLayout& l) {
  const int heads = t.img.geometry().heads;
  for (const PcPartition& p : l.parts)
    for (int64_t b = p.from; b < p.from + p.blocks; ++b)
      if (int64_t src = t.view.source(b); !t.formatted(src)) {
        const int64_t track = src / kSectorsPerTrack;
        return t.img.path() + ": cylinder " + std::to_string(track / heads) + " head " + std::to_string(track % heads) +
               (src == b ? "" : ", holding alternates") + " of logical unit " + std::to_string(p.unit) +
               ", is unformatted";
      }
  return {};
}

// Device and inode are compared, not names, so another path to the same file counts too. A path
// that stat cannot reach counts as different.
bool same_file(const std::pair<dev_t, ino_t>& id, const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && st.st_dev == id.first && st.st_ino == id.second;
}

struct UnitChange {
  // listed counts those of the changed blocks that go to an alternate, so it never exceeds
  // changed.
  int64_t changed = 0, listed = 0;
  bool own_boot_record = false; // the PC disk's differs from what the export made of the image's
};

} // namespace

void import_pc_disk(FileIo& io, const std::string& image, const std::string& pc, std::ostream& out) {
  std::string why;
  auto img = DiskImage::open(image, DiskImage::Access::read_write, io, &why);
  if (!img) throw Failure{why};
  DriverView view;
  if (!DriverView::load(*img, &view, &why)) throw Failure{why};
  std::vector<UnitSpan> units;
  for (int n = 0; n < view.units(); ++n) units.push_back(view.unit(n));
  const PcLayout l = lay_out_pc_disk(img->geometry(), units);
  Target to{*img, view};
  // Checked for all units up front, so that the write pass does not come upon an unformatted track
  // halfway through a unit.
  if (std::string e = unformatted(to, l); !e.empty()) throw Failure{e};

  PcIn in(io);
  if (std::string e = in.open(pc); !e.empty()) throw Failure{e};
  for (const std::string& own : image_files(image))
    if (same_file(in.identity(), own)) throw Failure{pc + ": is " + own + ", one of the disk image's own files"};
  if (in.blocks() != l.blocks())
    throw Failure{pc + ": " + form_name(in.form()) + " of " + std::to_string(in.blocks()) + " blocks, not the " +
                  std::to_string(l.blocks()) + " (" + std::to_string(l.cylinders) + " cylinders, " +
                  std::to_string(l.heads) + " heads) export --disk makes of " + image};
  if (std::string e = in.load_table(); !e.empty()) throw Failure{e};
  auto read_pc = [&](int64_t b, uint8_t* s) -> std::string {
    if (int err = in.read(b, s)) return io_error(pc, ("cannot read block " + std::to_string(b)).c_str(), err);
    return {};
  };
  if (std::string e = match_partitions(l, read_pc); !e.empty()) throw Failure{pc + ": " + e};

  // Everything read once before anything is written: what changed, and
  // that the PC disk reads to its end.
  std::vector<UnitChange> change(l.parts.size());
  uint8_t from[kSectorSize], now[kSectorSize];
  for (size_t k = 0; k < l.parts.size(); ++k) {
    const PcPartition& p = l.parts[k];
    if (std::string e = read_pc(p.start, from); !e.empty()) throw Failure{e};
    // The image's boot record gets the export's adjustment before the comparison; otherwise that
    // adjustment itself would be reported as a change. If it cannot be read or fitted, nothing is
    // reported.
    if (to.read(view.source(p.from), now) == 0 && fit_boot_record(now, p.start))
      change[k].own_boot_record = std::memcmp(now, from, kSectorSize) != 0;
    for (int64_t i = 1; i < p.blocks; ++i) {
      if (std::string e = read_pc(p.start + i, from); !e.empty()) throw Failure{e};
      const int64_t b = view.source(p.from + i);
      // An image sector that cannot be read counts as changed, so the second pass writes it as
      // well.
      if (to.read(b, now) == 0 && std::memcmp(now, from, kSectorSize) == 0) continue;
      ++change[k].changed;
      change[k].listed += b != p.from + i;
    }
  }
  for (size_t k = 0; k < l.parts.size(); ++k) {
    const PcPartition& p = l.parts[k];
    // Units without a difference are skipped, and block 0 is left out. Each block is compared
    // again before writing, so an import repeated after a failure writes just what still differs.
    for (int64_t i = 1; i < p.blocks && change[k].changed; ++i) {
      if (std::string e = read_pc(p.start + i, from); !e.empty())
        throw Failure{e + "; logical unit " + std::to_string(p.unit) + " is partly imported (import again to finish)"};
      const int64_t b = view.source(p.from + i);
      if (to.read(b, now) == 0 && std::memcmp(now, from, kSectorSize) == 0) continue;
      if (int err = to.write(b, from))
        throw Failure{io_error(image, ("cannot write block " + std::to_string(b)).c_str(), err) + "; logical unit " +
                      std::to_string(p.unit) + " is partly imported (import again to finish)"};
    }
  }
  // A failed sync throws before any line of the report is printed.
  if (int err = img->sync()) throw Failure{io_error(image, "cannot write", err)};

  int64_t blocks = 0, listed = 0;
  for (size_t k = 0; k < l.parts.size(); ++k) {
    const UnitChange& c = change[k];
    blocks += c.changed;
    listed += c.listed;
    if (c.changed)
      out << "logical unit " << l.parts[k].unit << ": " << c.changed << (c.changed == 1 ? " block" : " blocks")
          << " changed\n";
    if (c.own_boot_record)
      out << "logical unit " << l.parts[k].unit
          << ": the boot record on the PC disk was changed; the image keeps its own\n";
  }
  const std::string into = l.parts.size() == 1 ? "logical unit 0" : "logical units 0 to " + std::to_string(l.parts.size() - 1);
  out << image << ": " << pc << " (" << form_name(in.form()) << ") into " << into << "; " << blocks << (blocks == 1 ? " block" : " blocks") << " changed, " << listed
      << (listed == 1 ? " of them a listed sector written to its alternate\n"
                      : " of them listed sectors written to their alternates\n");
}

} // namespace rz
