// Making a new disk image. Each of its three files is written whole under
// a temporary name and then put in place; the raw image comes last, so a
// kill at any moment leaves either the whole image or no IMAGE file, and
// without it the description and track file can only be what an
// unfinished create left: the next create replaces them.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "emu/disk_image.h"
#include "emu/keep_file.h"
#include "platform/le.h"
#include "emu/sidecar.h"

namespace rz {
namespace {

// A file of any kind, a dangling symlink too.
bool present(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

DiskSpec fresh_spec(const Geometry& g, bool removable) {
  DiskSpec spec;
  spec.geometry = g;
  spec.removable = removable;
  return spec;
}

// Whether the bytes are exactly what create writes for some new disk.
bool fresh_description(const std::string& text) {
  DiskSpec spec;
  if (!decode_sidecar(text, &spec).empty()) return false;
  return encode_sidecar(fresh_spec(spec.geometry, spec.removable)) == text;
}

bool fresh_track_file(const std::string& bytes) {
  if (bytes.size() < size_t(kTrackHeaderSize)) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const Geometry g{r16l(p + 6), r16l(p + 8)};
  if (!check_geometry(g).empty() || !check_track_header(g, p).empty()) return false;
  return bytes.size() == size_t(track_file_size(g)) &&
         bytes.find_first_not_of('\0', kTrackHeaderSize) == std::string::npos;
}

// Whether a description or track file beside a missing image is one that
// an unfinished create left: a regular file holding nothing but what
// create writes (an unformatted disk without defects or fault), so that
// replacing it loses nothing.
bool left_by_create(FileIo& io, const std::string& path, bool description) {
  std::string error;
  int fd = open_regular(io, path, O_RDONLY | O_NOFOLLOW, &error);
  if (fd < 0) return false;
  struct stat st{};
  bool ours = false;
  if (io.fstat(fd, &st) == 0 && st.st_size <= track_file_size({kMaxCylinders, kMaxHeads})) {
    std::string bytes(size_t(st.st_size), '\0');
    if (read_all(io, fd, bytes.data(), bytes.size(), 0) == 0)
      ours = description ? fresh_description(bytes) : fresh_track_file(bytes);
  }
  io.close(fd);
  return ours;
}

int truncate_to(FileIo& io, int fd, int64_t size) { return io.ftruncate(fd, off_t(size)) < 0 ? errno : 0; }

} // namespace

std::unique_ptr<DiskImage> DiskImage::create(const std::string& path, const Geometry& g, bool removable, FileIo& io,
                                             std::string* error) {
  auto refuse = [&](const std::string& why) {
    *error = why;
    return nullptr;
  };
  if (std::string bad = check_geometry(g); !bad.empty()) return refuse(path + ": " + bad);
  const std::string spath = sidecar_path(path), tpath = track_path(path);
  if (present(path)) return refuse(path + ": already exists");
  for (const std::string& p : {spath, tpath})
    if (present(p) && !left_by_create(io, p, p == spath)) return refuse(p + ": already exists");
  for (const std::string& p : {spath, tpath, path}) {
    for (const std::string& t : leftover_temporaries(p)) io.unlink(t.c_str());
    if (p != path) io.unlink(p.c_str());
  }
  // A copy kept for a disk that is gone must not be put back on this one.
  keep_drop(io, path);

  std::vector<std::string> made;
  auto fail = [&](std::string e) {
    for (const std::string& p : made) io.unlink(p.c_str());
    return refuse(e);
  };
  // The raw image and the track file are sparse: an unformatted disk
  // costs no space until its tracks are formatted.
  uint8_t header[kTrackHeaderSize];
  encode_track_header(g, header);
  auto track_file = [&](int fd) {
    int err = write_all(io, fd, header, sizeof header, 0);
    return err ? err : truncate_to(io, fd, track_file_size(g));
  };
  if (std::string e = write_file_atomically(io, tpath, track_file, IfExists::fail); !e.empty()) return fail(e);
  made.push_back(tpath);
  if (std::string e = write_sidecar(io, path, fresh_spec(g, removable), IfExists::fail); !e.empty()) return fail(e);
  made.push_back(spath);
  auto image = [&](int fd) { return truncate_to(io, fd, g.image_bytes()); };
  if (std::string e = write_file_atomically(io, path, image, IfExists::fail); !e.empty()) return fail(e);
  made.push_back(path);
  auto img = open(path, Access::read_write, io, error);
  if (!img) return fail(*error);
  return img;
}

} // namespace rz
