#include "tools/adopt.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "emu/disk_image.h"
#include "formats/interleave.h"
#include "formats/track_record.h"
#include "tools/driver_view.h"
#include "tools/out_file.h"
#include "tools/pc_sniff.h"
#include "tools/tool_fail.h"

namespace rz {
namespace {

constexpr int kMaxInterleave = kSectorsPerTrack - 1;

// The raw image, open and locked for the time of the adoption.
struct Raw {
  FileIo& io;
  int fd = -1;
  ~Raw() {
    if (fd < 0) return;
    unlock_image(io, fd);
    io.close(fd);
  }
};

// Every track formatted with interleave f and IDs good, except those of
// the sectors listed in a valid record of block 0; *note says which.
std::vector<TrackFormat> formats(const AdoptArgs& a, const uint8_t* block0, std::string* note) {
  const Geometry& g = a.geometry;
  ilvent tab[kSectorsPerTrack];
  mkilv(tab, kSectorsPerTrack, int16_t(a.interleave));
  std::vector<TrackFormat> tracks(size_t(g.tracks()));
  for (int64_t t = 0; t < g.tracks(); ++t) {
    tracks[t].formatted = true;
    tracks[t].id_cyl = uint16_t(t / g.heads);
    for (int k = 0; k < kSectorsPerTrack; ++k) tracks[t].ids[k] = {tab[k].flag, tab[k].sec};
  }
  DriverView view;
  std::string what;
  if (!DriverView::decode(g, block0, &view, &what)) {
    *note = what + ", so no ID is flagged bad";
    return tracks;
  }
  for (const auto& entry : view.listed_blocks()) {
    TrackFormat& t = tracks[size_t(entry.first / kSectorsPerTrack)];
    t.ids[t.slot_of(int(entry.first % kSectorsPerTrack))].flag = kIdBad;
  }
  const size_t n = view.listed_blocks().size();
  *note = "block 0's table lists " + std::to_string(n) + (n == 1 ? " sector, its ID" : " sectors, their IDs") +
          " flagged bad";
  return tracks;
}

void write_tracks(FileIo& io, const AdoptArgs& a, const std::vector<TrackFormat>& tracks) {
  const Geometry& g = a.geometry;
  std::vector<uint8_t> bytes(size_t(track_file_size(g)));
  encode_track_header(g, bytes.data());
  for (int c = 0; c < g.cylinders; ++c)
    for (int h = 0; h < g.heads; ++h)
      encode_track(tracks[size_t(c) * g.heads + h], bytes.data() + track_record_offset(g, c, h));
  OutFile f(io, track_path(a.image), false);
  std::string e = f.open();
  if (e.empty()) e = f.write(bytes.data(), bytes.size());
  if (e.empty()) e = f.commit();
  if (!e.empty()) throw Failure{e};
}

// A PC disk (what export --disk makes, or one from elsewhere) is no dump
// of the drive: adopting it would make its partition table a disk with
// no table record. Its way in is import --disk into a prepared disk.
void refuse_pc_disk(FileIo& io, int fd, const std::string& path, off_t size) {
  if (size < off_t(kSectorSize)) return;
  uint8_t first[kSectorSize], last[kSectorSize];
  if (int err = read_all(io, fd, first, sizeof first, 0)) throw Failure{io_error(path, "cannot read", err)};
  if (int err = read_all(io, fd, last, sizeof last, size - off_t(kSectorSize)))
    throw Failure{io_error(path, "cannot read", err)};
  const std::string kind = pc_disk_kind(first, last);
  if (!kind.empty())
    throw Failure{path + ": " + kind + ", not a dump of a drive; bring its volumes into a prepared disk with "
                  "rivuzaz-disk import PREPARED --disk " + path};
}

} // namespace

void adopt_image(FileIo& io, const AdoptArgs& a, std::ostream& out) {
  const Geometry& g = a.geometry;
  if (std::string bad = check_geometry(g); !bad.empty()) throw Usage{bad};
  if (a.interleave < 1 || a.interleave > kMaxInterleave)
    throw Usage{"--interleave must be 1 to " + std::to_string(kMaxInterleave)};
  Raw raw{io};
  std::string why;
  raw.fd = open_regular(io, a.image, O_RDONLY, &why);
  if (raw.fd < 0) throw Failure{why.empty() ? io_error(a.image, "cannot open", ENOENT) : why};
  if (int err = lock_image(io, raw.fd, LOCK_EX)) {
    if (err == EWOULDBLOCK) throw Failure{a.image + ": in use by another process"};
    throw Failure{io_error(a.image, "cannot lock", err)};
  }
  struct stat st{};
  for (const std::string& p : {sidecar_path(a.image), track_path(a.image)})
    if (::lstat(p.c_str(), &st) == 0) throw Failure{p + ": already exists"};
  if (io.fstat(raw.fd, &st) < 0) throw Failure{io_error(a.image, "cannot read", errno)};
  refuse_pc_disk(io, raw.fd, a.image, st.st_size);
  if (st.st_size != off_t(g.image_bytes()))
    throw Failure{a.image + ": holds " + std::to_string(st.st_size) + " bytes, not the " +
                  std::to_string(g.image_bytes()) + " of " + std::to_string(g.cylinders) + " cylinders, " +
                  std::to_string(g.heads) + " heads and 17 sectors of 512 bytes"};

  uint8_t block0[kSectorSize];
  if (int err = read_all(io, raw.fd, block0, sizeof block0, 0)) throw Failure{io_error(a.image, "cannot read", err)};
  std::string note;
  std::vector<TrackFormat> tracks = formats(a, block0, &note);
  // The track formats first and the description last: until the
  // description is there, no program takes the image as a disk.
  write_tracks(io, a, tracks);
  DiskSpec spec;
  spec.geometry = g;
  spec.removable = a.removable;
  if (std::string e = write_sidecar(io, a.image, spec); !e.empty()) {
    io.unlink(track_path(a.image).c_str()); // made above, under the lock
    throw Failure{e};
  }
  out << a.image + ": " + std::to_string(g.cylinders) + " cylinders, " + std::to_string(g.heads) +
          " heads, every track formatted with interleave " + std::to_string(a.interleave) + "; " + note + "\n";
}

} // namespace rz
