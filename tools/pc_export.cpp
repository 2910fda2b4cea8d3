#include "tools/pc_export.h"

#include <cstring>
#include <vector>

#include "formats/dos_volume.h"
#include "emu/disk_image.h"
#include "platform/le.h"
#include "tools/out_file.h"
#include "tools/vhd.h"
#include "tools/vhd_dynamic.h"

namespace rz {
namespace {

std::string place(int64_t b, int heads) {
  const int64_t track = b / kSectorsPerTrack;
  return "cylinder " + std::to_string(track / heads) + " head " + std::to_string(track % heads) + " (block " +
         std::to_string(b) + ")";
}

std::string track_name(int64_t track, int heads) {
  return "cylinder " + std::to_string(track / heads) + " head " + std::to_string(track % heads);
}

// The first unformatted track the export would read, named; empty when
// every one is formatted.
std::string unformatted(DiskImage& img, const DriverView& view) {
  const int heads = img.geometry().heads;
  auto formatted = [&](int64_t track) { return img.track(int(track / heads), int(track % heads)).formatted; };
  for (int n = 0; n < view.units(); ++n) {
    const UnitSpan u = view.unit(n);
    for (int64_t t = u.first / kSectorsPerTrack; t <= (u.first + u.blocks - 1) / kSectorsPerTrack; ++t)
      if (!formatted(t))
        return img.path() + ": logical unit " + std::to_string(n) + ": " + track_name(t, heads) + " is not formatted";
  }
  for (size_t i = 0; i < view.record().entries.size(); ++i)
    if (!formatted(int64_t(i + 1) / kSectorsPerTrack))
      return img.path() + ": the alternate area: " + track_name(int64_t(i + 1) / kSectorsPerTrack, heads) +
             " is not formatted";
  return {};
}

// The bytes the driver gives for block b, read from its alternate when
// it is listed; 0 or the read's error.
int read_block(DiskImage& img, const DriverView& view, int64_t b, uint8_t* sector) {
  const int heads = img.geometry().heads;
  const int64_t src = view.source(b), t = src / kSectorsPerTrack;
  return img.read_sector(int(t / heads), int(t % heads), int(src % kSectorsPerTrack), sector);
}

// The label entry's name in the first sector of the root directory of
// unit u, whose boot record is `boot`; false when there is none to read.
bool root_label(DiskImage& img, const DriverView& view, const UnitSpan& u, const uint8_t* boot, uint8_t* label) {
  const int64_t root = r16l(boot + kBrRes) + int64_t(boot[kBrNfats]) * r16l(boot + kBrSpf);
  uint8_t dir[kSectorSize];
  if (root >= u.blocks || read_block(img, view, u.first + root, dir) != 0) return false;
  for (const uint8_t* e = dir; e < dir + kSectorSize && e[kDeName] != 0; e += kDeSize) {
    constexpr uint8_t kDeleted = 0xE5, kLongName = 0x0F; // a long name's pieces carry the label bit too
    if (e[kDeName] != kDeleted && (e[kDeAttr] & kAttrLabel) && e[kDeAttr] != kLongName) {
      std::memcpy(label, e + kDeName, kLabelLen);
      return true;
    }
  }
  return false;
}

struct Copy {
  DiskImage& img;
  const DriverView& view;
  OutFile& out;
  int listed = 0;           // sectors taken from their alternates
  std::vector<int> unfitted; // units whose first block holds no boot record

  // The volume's boot record as MS-DOS mounts it from the partition.
  void fit(const PcPartition& p, uint8_t* boot) {
    uint8_t label[kLabelLen];
    const bool labelled = root_label(img, view, {p.from, p.blocks}, boot, label);
    if (!fit_boot_record(boot, p.start, labelled ? label : nullptr)) unfitted.push_back(p.unit);
  }

  // The partition's blocks as the driver gives them, in runs of a track.
  std::string partition(const PcPartition& p) {
    const int heads = img.geometry().heads;
    std::vector<uint8_t> run(kTrackBytes);
    for (int64_t done = 0; done < p.blocks;) {
      const int64_t n = std::min<int64_t>(kSectorsPerTrack, p.blocks - done);
      for (int64_t i = 0; i < n; ++i) {
        const int64_t b = p.from + done + i;
        listed += view.listed(b);
        uint8_t* sec = run.data() + i * kSectorSize;
        if (int err = read_block(img, view, b, sec))
          return io_error(img.path(), ("cannot read " + place(view.source(b), heads)).c_str(), err);
        if (done + i == 0) fit(p, sec);
      }
      if (int err = out.write_at(run.data(), size_t(n) * kSectorSize, off_t((p.start + done) * kSectorSize)))
        return io_error(out.path(), "cannot write", err);
      done += n;
    }
    return {};
  }
};

std::string write_disk(DiskImage& img, const DriverView& view, const PcLayout& l, const PcExport& x, OutFile& out,
                       std::string* report) {
  const int64_t bytes = l.blocks() * kSectorSize;
  if (int err = out.resize(off_t(bytes + (x.vhd ? kVhdFooterSize : 0)))) return io_error(out.path(), "cannot write", err);
  uint8_t sector[kSectorSize];
  build_mbr(l, sector);
  if (int err = out.write_at(sector, kSectorSize, 0)) return io_error(out.path(), "cannot write", err);
  Copy copy{img, view, out, 0, {}};
  for (size_t k = 0; k < l.parts.size(); ++k) {
    const PcPartition& p = l.parts[k];
    if (p.ebr >= 0) {
      build_ebr(l, k, sector);
      if (int err = out.write_at(sector, kSectorSize, off_t(p.ebr * kSectorSize)))
        return io_error(out.path(), "cannot write", err);
    }
    if (std::string e = copy.partition(p); !e.empty()) return e;
  }
  if (x.vhd) {
    VhdDisk d{l.cylinders, l.heads, kSectorsPerTrack, vhd_time(std::time(nullptr)), vhd_random_id()};
    build_vhd_footer(d, sector);
    if (int err = out.write_at(sector, kSectorSize, off_t(bytes))) return io_error(out.path(), "cannot write", err);
  }
  for (int n : copy.unfitted)
    *report += "logical unit " + std::to_string(n) + " holds no boot record: its first block left as it is\n";
  if (copy.listed)
    *report += std::to_string(copy.listed) + (copy.listed == 1 ? " listed sector" : " listed sectors") +
               " taken from the alternates\n";
  return {};
}

// What a disk of more cylinders than a BIOS reaches means, and how to
// give it to an emulator so that the CHS fields still hold.
std::string past_the_bios(const PcLayout& l) {
  const std::string c = std::to_string(l.cylinders), h = std::to_string(l.heads);
  return "cylinders from " + std::to_string(kMaxCylinders) +
         " on are past what a PC BIOS reaches: the partition table gives them by their LBA only\n"
         "a BIOS that translates the geometry reads the boot records' CHS fields in the wrong places: give an "
         "emulator the disk's " + c + " cylinders, " + h + " heads and 17 sectors untranslated (QEMU: -device "
         "ide-hd,cyls=" + c + ",heads=" + h + ",secs=17,bios-chs-trans=none; Bochs: cylinders=" + c + ", heads=" + h +
         ", spt=17, translation=none)\n";
}

} // namespace

std::string describe_pc_layout(const PcLayout& l, int cylinders) {
  std::string r;
  for (const PcPartition& p : l.parts)
    if (p.start != p.from)
      r += "logical unit " + std::to_string(p.unit) + " moved from " + place(p.from, l.heads) + " to " +
           place(p.start, l.heads) +
           (p.ebr >= 0 ? ", behind its extended boot record\n" : ", the track after the master boot record\n");
  if (l.cylinders > cylinders) {
    const PcPartition& last = l.parts.back();
    r += "the disk grows from " + std::to_string(cylinders) + " to " + std::to_string(l.cylinders) +
         " cylinders: with each extended boot record at the start of a cylinder, logical unit " +
         std::to_string(last.unit) + " ends on " + track_name((last.start + last.blocks - 1) / kSectorsPerTrack, l.heads) +
         "\n";
  }
  if (l.cylinders > kMaxCylinders) r += past_the_bios(l);
  return r;
}

std::string export_pc_disk(const PcExport& x, FileIo& io, std::string* report) {
  std::string why;
  auto img = DiskImage::open(x.image, DiskImage::Access::read_only, io, &why);
  if (!img) return why;
  DriverView view;
  if (!DriverView::load(*img, &view, &why)) return why;
  if (std::string bad = unformatted(*img, view); !bad.empty()) return bad;
  std::vector<UnitSpan> units;
  for (int n = 0; n < view.units(); ++n) units.push_back(view.unit(n));
  const PcLayout l = lay_out_pc_disk(img->geometry(), units);

  OutFile out(io, x.out, x.replace, image_files(x.image));
  if (std::string e = out.open(); !e.empty()) return e;
  std::string notes;
  if (x.vhd && x.dynamic) {
    // The raw disk first, then the VHD made of it; the raw one is dropped.
    PcExport raw = x;
    raw.vhd = false;
    if (std::string e = write_disk(*img, view, l, raw, out, &notes); !e.empty()) return e;
    OutFile dyn(io, x.out, x.replace, image_files(x.image));
    if (std::string e = dyn.open(); !e.empty()) return e;
    const VhdDisk d{l.cylinders, l.heads, kSectorsPerTrack, vhd_time(std::time(nullptr)), vhd_random_id()};
    if (std::string e = write_dynamic_vhd(out, d, dyn); !e.empty()) return e;
    if (std::string e = dyn.commit(); !e.empty()) return e;
  } else {
    if (std::string e = write_disk(*img, view, l, x, out, &notes); !e.empty()) return e;
    if (std::string e = out.commit(); !e.empty()) return e;
  }

  const size_t logical = l.parts.size() - 1;
  *report += describe_pc_layout(l, img->geometry().cylinders) + notes + x.out + ": " +
             (!x.vhd ? "" : x.dynamic ? "a dynamic VHD of " : "a fixed VHD of ") + std::to_string(l.cylinders) + " cylinders, " +
             std::to_string(l.heads) + " heads, 17 sectors a track (" + std::to_string(l.blocks()) +
             " blocks): logical unit 0 the primary DOS partition" +
             (logical == 0   ? ""
              : logical == 1 ? ", unit 1 a logical drive"
              : logical == 2 ? ", units 1 and 2 logical drives"
                             : ", units 1 to " + std::to_string(logical) + " logical drives") +
             "\n";
  return {};
}

} // namespace rz
