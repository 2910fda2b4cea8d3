#include "tools/unit_io.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "emu/keep_file.h"
#include "tools/driver_view.h"
#include "tools/out_file.h"
#include "tools/tool_fail.h"

namespace rz {
namespace {

struct Chs {
  int cyl, head, sec;
};

Chs chs_of(const Geometry& g, int64_t b) {
  return {int(b / kSectorsPerTrack / g.heads), int(b / kSectorsPerTrack % g.heads), int(b % kSectorsPerTrack)};
}

std::string where(const Chs& p) { return "cylinder " + std::to_string(p.cyl) + " head " + std::to_string(p.head); }

// "1 listed sector taken from its alternate", "0 listed sectors ...".
std::string listed_text(int64_t n, const std::string& moved) {
  return std::to_string(n) + (n == 1 ? " listed sector " : " listed sectors ") + moved +
         (n == 1 ? " its alternate" : " their alternates");
}

// A disk opened with its driver's view and one unit of it, ready to move
// the unit's sectors.
struct Unit {
  std::unique_ptr<DiskImage> img;
  DriverView view;
  UnitSpan span;
  int64_t listed = 0; // listed sectors inside the unit
};

Unit open_unit(FileIo& io, const std::string& image, int n, DiskImage::Access access) {
  Unit u;
  std::string why;
  u.img = DiskImage::open(image, access, io, &why);
  if (!u.img) throw Failure{why};
  if (!DriverView::load(*u.img, &u.view, &why)) throw Failure{why};
  if (n >= u.view.units())
    throw Failure{image + ": block 0's record has no logical unit " + std::to_string(n) + " (units 0 to " +
                  std::to_string(u.view.units() - 1) + ")"};
  u.span = u.view.unit(n);
  // Every track the unit's sectors are read from or written to must be
  // formatted, as the driver would find it: the unit's own and the
  // alternates' of its listed sectors.
  const Geometry& g = u.img->geometry();
  const std::string lu = " of logical unit " + std::to_string(n);
  for (int64_t t = u.span.first / kSectorsPerTrack; t * kSectorsPerTrack < u.span.first + u.span.blocks; ++t) {
    Chs p = chs_of(g, t * kSectorsPerTrack);
    if (!u.img->track(p.cyl, p.head).formatted) throw Failure{image + ": " + where(p) + lu + " is unformatted"};
  }
  for (const auto& [b, alt] : u.view.listed_blocks()) {
    if (b < u.span.first || b >= u.span.first + u.span.blocks) continue;
    ++u.listed;
    Chs p = chs_of(g, alt);
    if (!u.img->track(p.cyl, p.head).formatted)
      throw Failure{image + ": " + where(p) + ", holding alternates" + lu + ", is unformatted"};
  }
  return u;
}

} // namespace

void export_unit(FileIo& io, const std::string& image, int n, const std::string& out_path, bool force,
                 std::ostream& out) {
  Unit u = open_unit(io, image, n, DiskImage::Access::read_only);
  OutFile f(io, out_path, force, image_files(image));
  if (std::string e = f.open(); !e.empty()) throw Failure{e};
  const Geometry& g = u.img->geometry();
  std::vector<uint8_t> track(kTrackBytes);
  for (int64_t b = u.span.first; b < u.span.first + u.span.blocks;) {
    size_t n_bytes = 0;
    for (; b < u.span.first + u.span.blocks && n_bytes < track.size(); ++b, n_bytes += kSectorSize) {
      Chs p = chs_of(g, u.view.source(b));
      if (int err = u.img->read_sector(p.cyl, p.head, p.sec, track.data() + n_bytes))
        throw Failure{io_error(image, "cannot read", err)};
    }
    if (std::string e = f.write(track.data(), n_bytes); !e.empty()) throw Failure{e};
  }
  if (std::string e = f.commit(); !e.empty()) throw Failure{e};
  out << image + ": logical unit " + std::to_string(n) + " (" + std::to_string(u.span.blocks) + " blocks) to " +
          out_path + "; " + listed_text(u.listed, "taken from") + "\n";
}

void import_unit(FileIo& io, const std::string& image, int n, const std::string& volume, std::ostream& out) {
  Unit u = open_unit(io, image, n, DiskImage::Access::read_write);
  // Never waiting on a FIFO while the image is locked.
  std::string why;
  int fd = open_regular(io, volume, O_RDONLY, &why);
  if (fd < 0) throw Failure{why.empty() ? io_error(volume, "cannot open", ENOENT) : why};
  struct Closer {
    FileIo& io;
    int fd;
    ~Closer() { io.close(fd); }
  } closer{io, fd};
  struct stat st{};
  if (io.fstat(fd, &st) < 0) throw Failure{io_error(volume, "cannot read", errno)};
  const int64_t want = u.span.blocks * kSectorSize;
  if (st.st_size != want)
    throw Failure{volume + ": holds " + std::to_string(st.st_size) + " bytes, not the " + std::to_string(want) +
                  " of logical unit " + std::to_string(n) + " (" + std::to_string(u.span.blocks) + " blocks)"};
  const Geometry& g = u.img->geometry();
  std::vector<uint8_t> track(kTrackBytes);
  for (int64_t b = u.span.first; b < u.span.first + u.span.blocks;) {
    const size_t n_bytes = size_t(std::min<int64_t>(kTrackBytes, (u.span.first + u.span.blocks - b) * kSectorSize));
    if (int err = read_all(io, fd, track.data(), n_bytes, off_t((b - u.span.first) * kSectorSize)))
      throw Failure{io_error(volume, "cannot read", err)};
    for (size_t at = 0; at < n_bytes; at += kSectorSize, ++b) {
      const int64_t to = u.view.source(b);
      Chs p = chs_of(g, to);
      if (int err = u.img->write_sector(p.cyl, p.head, p.sec, track.data() + at))
        throw Failure{io_error(image, ("cannot write block " + std::to_string(to) + " (" + where(p) + " sector " +
                                       std::to_string(p.sec) + ")")
                                          .c_str(),
                               err) +
                      "; logical unit " + std::to_string(n) + " is partly imported"};
    }
  }
  if (int err = u.img->sync()) throw Failure{io_error(image, "cannot write", err)};
  out << image + ": " + volume + " into logical unit " + std::to_string(n) + " (" + std::to_string(u.span.blocks) +
          " blocks); " + listed_text(u.listed, "written to") + "\n";
}

} // namespace rz
