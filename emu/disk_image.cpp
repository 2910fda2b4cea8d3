#include "emu/disk_image.h"
#include "emu/kept_slots.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <istream>

#include "emu/ack_log.h"
#include "emu/sidecar.h"
#include "platform/le.h"

namespace rz {
namespace {

// Reads the description: empty, or "PATH: why" ("" with *missing set
// when there is no such file).
std::string read_sidecar(FileIo& io, const std::string& path, DiskSpec* spec, DefectMap* defects, bool* missing) {
  std::string error;
  int fd = open_regular(io, path, O_RDONLY, &error);
  *missing = fd < 0 && error.empty();
  if (fd < 0) return error;
  struct stat st{};
  if (io.fstat(fd, &st) < 0) error = io_error(path, "cannot read", errno);
  else if (st.st_size > kMaxSidecarBytes) error = io_error(path, "cannot read", EFBIG);
  if (error.empty()) {
    FileReadBuf buf(io, fd);
    std::istream in(&buf);
    std::string bad = decode_sidecar(in, spec, defects);
    if (buf.error()) error = io_error(path, "cannot read", buf.error());
    else if (!bad.empty()) error = path + ": " + bad;
  }
  io.close(fd);
  return error;
}

std::string why(const std::string& path, const std::string& what) { return path + ": " + what; }

// Whether a record reads back as it is written: the bytes encode_track
// leaves zero are zero (all of them on an unformatted track).
bool encodes_as_decoded(const uint8_t* rec) {
  static const uint8_t zero[kTrackRecordSize] = {};
  if (rec[0] == 0) return std::memcmp(rec, zero, kTrackRecordSize) == 0;
  return rec[1] == 0 && rec[kTrackRecordSize - 2] == 0 && rec[kTrackRecordSize - 1] == 0;
}

} // namespace

std::string sidecar_path(const std::string& image) { return image + ".json"; }
std::string track_path(const std::string& image) { return image + ".trk"; }

namespace {

// Writes the text that `encode` hands out, as write_sidecar says.
std::string write_encoded(FileIo& io, const std::string& image, const std::function<void(const SidecarPut&)>& encode,
                          IfExists if_exists) {
  const std::string path = sidecar_path(image);
  int64_t size = 0;
  encode([&](std::string_view piece) { size += int64_t(piece.size()); });
  if (size > kMaxSidecarBytes)
    return path + ": not written: the description would take " + std::to_string(size) + " bytes, more than the " +
           std::to_string(kMaxSidecarBytes) + " a description may have";
  // Written in pieces as they are made: a long defect list is never held
  // as text.
  auto fill = [&](int fd) {
    std::string buf;
    off_t off = 0;
    int err = 0;
    auto flush = [&] {
      if (!err) err = write_all(io, fd, buf.data(), buf.size(), off);
      off += off_t(buf.size());
      buf.clear();
    };
    encode([&](std::string_view piece) {
      buf += piece;
      if (buf.size() >= 1 << 16) flush();
    });
    flush();
    return err;
  };
  return write_file_atomically(io, path, fill, if_exists);
}

} // namespace

std::string write_sidecar(FileIo& io, const std::string& image, const DiskSpec& spec, IfExists if_exists) {
  return write_encoded(io, image, [&](const SidecarPut& put) { encode_sidecar(spec, put); }, if_exists);
}

std::string write_sidecar(FileIo& io, const std::string& image, const DiskSpec& spec, const DefectMap& defects) {
  return write_encoded(io, image, [&](const SidecarPut& put) { encode_sidecar(spec, defects, put); },
                       IfExists::replace);
}

std::unique_ptr<DiskImage> DiskImage::open(const std::string& path, Access access, FileIo& io, std::string* error) {
  std::unique_ptr<DiskImage> img(new DiskImage(path, io));
  std::string e = img->load(access);
  if (!e.empty()) {
    *error = std::move(e);
    return nullptr;
  }
  return img;
}

std::string DiskImage::load(Access access) {
  const bool rw = access == Access::read_write;
  std::string error;
  fd_ = open_regular(io_, path_, rw ? O_RDWR : O_RDONLY, &error);
  if (fd_ < 0) return error.empty() ? why(path_, "no such disk image (rivuzaz-disk create makes one)") : error;
  if (int err = lock_image(io_, fd_, rw ? LOCK_EX : LOCK_SH)) {
    if (err == EWOULDBLOCK) return why(path_, "in use by another process");
    return io_error(path_, "cannot lock", err);
  }
  struct stat st{};
  if (io_.fstat(fd_, &st) < 0) return io_error(path_, "cannot read", errno);

  const std::string spath = sidecar_path(path_);
  bool missing = false;
  if (std::string e = read_sidecar(io_, spath, &spec_, &defects_, &missing); missing || !e.empty())
    return missing ? why(spath, "missing: the image has no description") : e;
  const Geometry& g = spec_.geometry;
  if (st.st_size != off_t(g.image_bytes()))
    return why(path_, "holds " + std::to_string(st.st_size) + " bytes, not the " + std::to_string(g.image_bytes()) +
                          " of " + std::to_string(g.cylinders) + " cylinders and " + std::to_string(g.heads) +
                          " heads");

  const std::string tpath = track_path(path_);
  trk_fd_ = open_regular(io_, tpath, rw ? O_RDWR : O_RDONLY, &error);
  if (trk_fd_ < 0) return error.empty() ? why(tpath, "missing: the image has no track formats") : error;
  if (io_.fstat(trk_fd_, &st) < 0) return io_error(tpath, "cannot read", errno);
  // With the slots of kept copies after the records, once they are used.
  if (st.st_size != off_t(track_file_size(g)) && st.st_size != off_t(kept_file_size(g)))
    return why(tpath, "holds " + std::to_string(st.st_size) + " bytes, not the " +
                          std::to_string(track_file_size(g)) + " the geometry needs");
  // Read a piece at a time and decoded in place: a large disk has many
  // thousands of records.
  uint8_t head_bytes[kTrackHeaderSize];
  if (int err = read_all(io_, trk_fd_, head_bytes, sizeof head_bytes, 0)) return io_error(tpath, "cannot read", err);
  if (std::string bad = check_track_header(g, head_bytes); !bad.empty()) return why(tpath, bad);
  tracks_.resize(size_t(g.tracks()));
  std::array<int8_t, kSectorsPerTrack> none;
  none.fill(-1);
  slots_.assign(size_t(g.tracks()), none);
  recorded_.assign(size_t(g.tracks()), false);
  constexpr size_t kPiece = 1024; // records read at a time
  std::vector<uint8_t> piece(kPiece * kTrackRecordSize);
  // A disk formatted in one go has the same IDs on every track: a record
  // whose IDs are those of the formatted one decoded last decodes the same,
  // but for its cylinder, so it takes that one's result.
  uint8_t last_ids[2 * kSectorsPerTrack];
  size_t last = SIZE_MAX;
  for (size_t first = 0; first < tracks_.size(); first += kPiece) {
    const size_t n = std::min(kPiece, tracks_.size() - first);
    if (int err = read_all(io_, trk_fd_, piece.data(), n * kTrackRecordSize,
                           off_t(kTrackHeaderSize + first * kTrackRecordSize)))
      return io_error(tpath, "cannot read", err);
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* rec = piece.data() + i * kTrackRecordSize;
      const size_t at = first + i;
      recorded_[at] = encodes_as_decoded(rec);
      if (rec[0] == 0) continue; // unformatted, as the track is already
      if (rec[0] == 1 && last != SIZE_MAX && std::memcmp(rec + 4, last_ids, sizeof last_ids) == 0) {
        tracks_[at] = tracks_[last];
        tracks_[at].id_cyl = r16l(rec + 2);
        slots_[at] = slots_[last];
        continue;
      }
      TrackFormat t;
      if (std::string bad = decode_track(rec, &t); !bad.empty())
        return why(tpath, "cylinder " + std::to_string(at / size_t(g.heads)) + " head " +
                              std::to_string(at % size_t(g.heads)) + ": " + bad);
      set_track(at, t);
      std::memcpy(last_ids, rec + 4, sizeof last_ids);
      last = at;
    }
  }
  // Block 0 stays with pwrite (see write_sector in the header).
  data_ = MappedFile(io_, fd_, size_t(g.image_bytes()), rw, kSectorSize);
  return {};
}

DiskImage::~DiskImage() {
  save_counts(); // a failure shows at the machine's closing note, or not at all
  data_ = MappedFile();
  if (trk_fd_ >= 0) io_.close(trk_fd_);
  if (fd_ >= 0) {
    // Last, with nothing more to write: the next program may start now.
    unlock_image(io_, fd_);
    io_.close(fd_);
  }
}

void DiskImage::set_track(size_t at, const TrackFormat& t) {
  tracks_[at] = t;
  // As slot_of finds them: the first slot naming each sector.
  slots_[at].fill(-1);
  for (int k = kSectorsPerTrack - 1; k >= 0; --k)
    if (t.ids[size_t(k)].sec < kSectorsPerTrack) slots_[at][t.ids[size_t(k)].sec] = int8_t(k);
}

int DiskImage::read_sector(int cyl, int head, int sec, uint8_t* buf) {
  if (data_.read(size_t(block(cyl, head, sec) * kSectorSize), buf, kSectorSize)) return 0;
  const int64_t track = block(cyl, head, 0) / kSectorsPerTrack;
  if (track != cache_track_) {
    cache_.resize(kTrackBytes);
    cache_track_ = -1;
    // A track that cannot be read whole is read by the sector, so that a
    // failure belongs to the sector that has it.
    if (read_all(io_, fd_, cache_.data(), kTrackBytes, off_t(track * kTrackBytes)) != 0)
      return read_all(io_, fd_, buf, kSectorSize, off_t(block(cyl, head, sec) * kSectorSize));
    cache_track_ = track;
  }
  std::memcpy(buf, cache_.data() + sec * kSectorSize, kSectorSize);
  return 0;
}

int DiskImage::write_sector(int cyl, int head, int sec, const uint8_t* buf) {
  const int64_t b = block(cyl, head, sec);
  uint64_t hash = ack_ ? sector_hash(buf) : 0;
  if (ack_) ack_->begin('W', path_, b, 1, hash);
  data_dirty_ = true;
  int err = data_.write(size_t(b * kSectorSize), buf, kSectorSize)
                ? 0
                : write_all(io_, fd_, buf, kSectorSize, off_t(b * kSectorSize));
  if (b / kSectorsPerTrack == cache_track_) {
    if (err)
      cache_track_ = -1; // the file holds what it holds now
    else
      std::memcpy(cache_.data() + sec * kSectorSize, buf, kSectorSize);
  }
  if (ack_ && !err) ack_->done('W', path_, b, 1, hash);
  return err;
}

int DiskImage::format_track(int cyl, int head, const TrackFormat& t) {
  static const std::vector<uint8_t> fill(kTrackBytes, kFormatFill);
  const int64_t b = block(cyl, head, 0);
  uint64_t hash = ack_ ? sector_hash(fill.data()) : 0;
  if (ack_) ack_->begin('F', path_, b, kSectorsPerTrack, hash);
  data_dirty_ = true;
  // In small pages by pwrite, a track at a time: cheaper there.
  int err = data_.fill_unless_small(size_t(b * kSectorSize), kFormatFill, fill.size())
                ? 0
                : write_all(io_, fd_, fill.data(), fill.size(), off_t(b * kSectorSize));
  if (b / kSectorsPerTrack == cache_track_) cache_track_ = -1;
  // The record is written unless the track file holds it already, byte
  // for byte (a disk formatted again the same way): then the file agrees
  // with the new format whenever the process dies.
  const size_t at = size_t(cyl) * spec_.geometry.heads + head;
  if (!err && !(recorded_[at] && tracks_[at] == t)) {
    uint8_t rec[kTrackRecordSize];
    encode_track(t, rec);
    trk_dirty_ = true;
    err = write_all(io_, trk_fd_, rec, sizeof rec, off_t(track_record_offset(spec_.geometry, cyl, head)));
    recorded_[at] = err == 0; // a failed write may have landed in part
  }
  if (err) return err;
  set_track(at, t);
  if (ack_) ack_->done('F', path_, b, kSectorsPerTrack, hash);
  return 0;
}

int DiskImage::sync() {
  // Neither file changes its size here, and the times need not last:
  // fdatasync, and only for a file written since its last flush.
  if (data_dirty_) {
    if (io_.fdatasync(fd_) < 0) return errno;
    data_dirty_ = false;
  }
  return sync_track_file();
}

int DiskImage::sync_blocks(int64_t first, int64_t count) {
  // The rest of the image may hold a check's unflushed passes: not
  // flushed here, where they would cost more than all the rest.
  if (data_dirty_ && count > 0 &&
      io_.fdatasync_range(fd_, off_t(first * kSectorSize), size_t(count * kSectorSize)) < 0)
    return errno;
  return 0;
}

int DiskImage::sync_track_file() {
  if (trk_dirty_) {
    if (io_.fdatasync(trk_fd_) < 0) return errno;
    trk_dirty_ = false;
  }
  return 0;
}

int DiskImage::kept(std::vector<uint8_t>* copy, std::string* why) {
  int err = 0;
  const int got = kept_get(io_, trk_fd_, spec_.geometry, copy, &err);
  if (got < 0) *why = io_error(track_path(path_), "cannot read", err);
  return got;
}

std::string DiskImage::keep(const std::vector<uint8_t>& copy) {
  trk_dirty_ = true;
  if (int err = kept_put(io_, trk_fd_, spec_.geometry, copy)) return io_error(track_path(path_), "cannot write", err);
  trk_dirty_ = false; // the put ends with the track file flushed
  return {};
}

std::string DiskImage::unkeep(bool flush) {
  trk_dirty_ = true;
  if (int err = kept_clear(io_, trk_fd_, spec_.geometry, flush))
    return io_error(track_path(path_), "cannot write", err);
  trk_dirty_ = !flush;
  return {};
}

int DiskImage::count_use(int cyl, int head, int sec, int wrap) {
  DefectMap::Extra* x = defects_.extra(cyl, head, sec);
  if (!x) return 0;
  const int was = x->count;
  x->count = uint8_t(wrap > 0 ? (was + 1) % wrap : 1);
  counts_changed_ |= x->count != was;
  return was;
}

std::string DiskImage::save_counts() {
  if (!counts_changed_) return {};
  if (std::string e = write_sidecar(io_, path_, spec_, defects_); !e.empty()) return e;
  counts_changed_ = false;
  return {};
}

DiskSpec DiskImage::spec() const {
  DiskSpec s = spec_;
  s.defects = defects_.list();
  return s;
}

std::string DiskImage::save_spec(const DiskSpec& spec) {
  if (!(spec.geometry == spec_.geometry)) return why(path_, "the geometry of an image cannot change");
  if (std::string e = write_sidecar(io_, path_, spec); !e.empty()) return e;
  defects_ = DefectMap(spec.geometry, spec.defects);
  spec_ = DiskSpec{spec.geometry, spec.removable, spec.fault, {}};
  counts_changed_ = false;
  return {};
}

} // namespace rz
