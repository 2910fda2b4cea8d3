/*
 * Copies one logical unit out of a disk image into a new PC disk behind a master boot record. The
 * export loads the driver's view of the image, sizes the disk, writes the record, then has the
 * volume copied track by track into an output file. A raw disk or fixed VHD is that same file,
 * committed at the end; for a dynamic VHD it serves as the source that is read back and packed
 * into a second output file. Helpers return an error line, empty on success, which the export
 * turns into a thrown Failure.
 */
#include "tools/unit_pc.h"

#include <ctime>
#include <vector>

#include "emu/disk_image.h"
#include "tools/driver_view.h"
#include "tools/out_file.h"
#include "tools/pc_disk.h"
#include "tools/tool_fail.h"
#include "tools/vhd.h"
#include "tools/vhd_dynamic.h"

namespace rz {
namespace {

constexpr int kPcMaxHeads = 16; // what a partition entry's head byte and DOS take

// Tracks count through the heads before the cylinder moves on: with 2 heads, track 7 is cylinder 3
// head 1.
std::string track_name(int64_t track, int heads) {
  return "cylinder " + std::to_string(track / heads) + " head " + std::to_string(track % heads);
}

// The unit's blocks as the driver gives them, behind the master boot
// record; the volume's first block fitted. *listed: those taken from
// their alternates.
std::string copy_unit(DiskImage& img, const DriverView& view, const PcPartition& p, OutFile& out, int64_t* listed) {
  const int heads = img.geometry().heads;
  std::vector<uint8_t> run(kTrackBytes);
  // Each pass fills and writes a whole track, so p.blocks has to be a multiple of 17; a remainder
  // would be rounded up past the unit's end.
  for (int64_t done = 0; done < p.blocks; done += kSectorsPerTrack) {
    for (int i = 0; i < kSectorsPerTrack; ++i) {
      // The track comes from src, not b: an alternate may lie on another track than its
      // neighbours, so place and formatting are looked up sector by sector.
      const int64_t b = p.from + done + i, src = view.source(b), t = src / kSectorsPerTrack;
      *listed += src != b;
      uint8_t* sec = run.data() + i * kSectorSize;
      if (!img.track(int(t / heads), int(t % heads)).formatted)
        return img.path() + ": " + track_name(t, heads) + (src == b ? "" : ", holding alternates") +
               " of logical unit " + std::to_string(p.unit) + ", is unformatted";
      if (int err = img.read_sector(int(t / heads), int(t % heads), int(src % kSectorsPerTrack), sec))
        return io_error(img.path(), ("cannot read block " + std::to_string(src)).c_str(), err);
      // Only the volume's first block is changed, and in the buffer, before its track is written.
      if (done + i == 0) fit_boot_record(sec, p.start);
    }
    // With p.start 17, the first track goes to byte 17 * 512 = 8704.
    if (int err = out.write_at(run.data(), run.size(), off_t((p.start + done) * kSectorSize)))
      return io_error(out.path(), "cannot write", err);
  }
  return {};
}

} // namespace

// Needs tracks of at most 16 * kMaxCylinders, since no larger count has a pair that fits. For 24
// tracks, heads 16 to 13 leave a remainder and 12 gives 2 cylinders.
PcGeometry smallest_pc_geometry(int64_t tracks) {
  for (int64_t n = tracks;; ++n)
    for (int h = kPcMaxHeads; h >= 1; --h)
      if (n % h == 0 && n / h <= kMaxCylinders) return {int(n / h), h};
}

void export_unit_pc(FileIo& io, const PcExport& x, int n, std::ostream& out) {
  std::string why;
  auto img = DiskImage::open(x.image, DiskImage::Access::read_only, io, &why);
  if (!img) throw Failure{why};
  DriverView view;
  if (!DriverView::load(*img, &view, &why)) throw Failure{why};
  if (n >= view.units())
    throw Failure{x.image + ": block 0's record has no logical unit " + std::to_string(n) + " (units 0 to " +
                  std::to_string(view.units() - 1) + ")"};
  const UnitSpan u = view.unit(n);
  // The master boot record's track, then the volume's.
  const PcGeometry g = smallest_pc_geometry(1 + u.blocks / kSectorsPerTrack);
  PcLayout l;
  l.heads = g.heads;
  l.cylinders = g.cylinders;
  l.parts.push_back({n, u.first, kSectorsPerTrack, u.blocks, -1});
  const int64_t bytes = l.blocks() * kSectorSize;

  OutFile f(io, x.out, x.replace, image_files(x.image));
  if (std::string e = f.open(); !e.empty()) throw Failure{e};
  // Sets the full length first, as sectors 1 to 16 and spare tracks behind the partition are not
  // written below. Only a fixed VHD needs room for a footer here.
  if (int err = f.resize(off_t(bytes + (x.vhd && !x.dynamic ? kVhdFooterSize : 0))))
    throw Failure{io_error(x.out, "cannot write", err)};
  uint8_t sector[kSectorSize];
  build_mbr(l, sector);
  if (int err = f.write_at(sector, kSectorSize, 0)) throw Failure{io_error(x.out, "cannot write", err)};
  int64_t listed = 0;
  if (std::string e = copy_unit(*img, view, l.parts[0], f, &listed); !e.empty()) throw Failure{e};
  const VhdDisk d{l.cylinders, l.heads, kSectorsPerTrack, vhd_time(std::time(nullptr)), vhd_random_id()};
  if (x.vhd && x.dynamic) {
    // In this branch f is not committed; it only holds the raw disk that write_dynamic_vhd reads
    // back.
    OutFile dyn(io, x.out, x.replace, image_files(x.image));
    if (std::string e = dyn.open(); !e.empty()) throw Failure{e};
    if (std::string e = write_dynamic_vhd(f, d, dyn); !e.empty()) throw Failure{e};
    if (std::string e = dyn.commit(); !e.empty()) throw Failure{e};
  } else {
    if (x.vhd) {
      // The sector buffer is free again once the boot record is written, and the footer is just as
      // long.
      build_vhd_footer(d, sector);
      if (int err = f.write_at(sector, kSectorSize, off_t(bytes))) throw Failure{io_error(x.out, "cannot write", err)};
    }
    if (std::string e = f.commit(); !e.empty()) throw Failure{e};
  }
  out << x.image + ": logical unit " + std::to_string(n) + " (" + std::to_string(u.blocks) + " blocks) to " + x.out +
             ", " + (!x.vhd ? "a PC disk" : x.dynamic ? "a dynamic VHD" : "a fixed VHD") + " of " +
             std::to_string(l.cylinders) + " cylinders, " + std::to_string(l.heads) +
             " heads, 17 sectors a track: its one primary FAT12 partition from block 17; " + std::to_string(listed) +
             (listed == 1 ? " listed sector taken from its alternate\n" : " listed sectors taken from their alternates\n");
}

} // namespace rz
