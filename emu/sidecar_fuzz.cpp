// Fuzz target for the image readers: the description file (IMAGE.json)
// and the track format file (IMAGE.trk), opened the way the emulator
// opens an image, on an in-memory file system.
//
// Input: one byte of flags, the description text up to the first NUL
// byte, then the bytes of the track file.
//   flag 0x01  the raw image is one byte off the size the description needs
//   flag 0x02  the track file is the bytes as given (else fitted, with
//              zeros, to the size the description needs)
//   flag 0x04  a fitted track file gets a correct header
// Whatever the files hold, the image either opens with a description and
// track formats that the emulator can rely on, or is refused with one
// line "PATH: why"; it never crashes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/memfs.h"
#include "emu/disk_defs.h"
#include "emu/disk_image.h"
#include "emu/sidecar.h"
#include "emu/sidecar_plain.h"
#include "formats/track_record.h"

namespace {

using namespace rz;

const std::string kImage = "/fuzz/disk.img";

[[noreturn]] void broken(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "invariant broken: %s %s\n", what, detail.c_str());
  std::abort();
}

void check(bool ok, const char* what, const std::string& detail = {}) {
  if (!ok) broken(what, detail);
}

bool startswith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

void checkspec(const DiskSpec& spec) {
  const Geometry& g = spec.geometry;
  check(check_geometry(g).empty(), "geometry the emulator refuses", check_geometry(g));
  const Defect* prev = nullptr;
  for (const Defect& d : spec.defects) {
    std::string at = std::to_string(d.cylinder) + "/" + std::to_string(d.head) + "/" + std::to_string(d.sector);
    check(d.cylinder >= 0 && d.cylinder < g.cylinders && d.head >= 0 && d.head < g.heads,
          "defect off the disk", at);
    check(d.sector == kAllSectors || (d.sector >= 0 && d.sector < kSectorsPerTrack), "defect sector", at);
    check(d.kind != DefectKind::none, "defect of kind none", at);
    if (prev) {
      auto key = [](const Defect& e) { return std::make_tuple(e.cylinder, e.head, e.sector); };
      check(key(*prev) < key(d), "defects unsorted or doubled", at);
    }
    prev = &d;
  }
  // The list is what set_defect makes of itself.
  DiskSpec again;
  again.geometry = g;
  for (const Defect& d : spec.defects) set_defect(again, d);
  check(again.defects == spec.defects, "defect list not in its own form");
}

void checktracks(const DiskImage& img) {
  const Geometry& g = img.geometry();
  for (int c = 0; c < g.cylinders; ++c)
    for (int h = 0; h < g.heads; ++h) {
      const TrackFormat& t = img.track(c, h);
      const std::string at = std::to_string(c) + "/" + std::to_string(h);
      if (!t.formatted) {
        check(t == TrackFormat{}, "unformatted track with IDs", at);
        continue;
      }
      for (int s = 0; s < kSectorsPerTrack; ++s) check(t.slot_of(s) >= 0, "formatted track lacks a sector", at);
      const int f = measured_interleave(t);
      check(f >= 0 && f < kSectorsPerTrack, "interleave out of range", at);
      uint8_t rec[kTrackRecordSize];
      encode_track(t, rec);
      TrackFormat back;
      check(decode_track(rec, &back).empty() && back == t, "track record does not round-trip", at);
    }
}

// The files as the input gives them.
void lay(fuzz::MemFs& fs, const uint8_t* data, size_t size) {
  const uint8_t flags = size ? data[0] : 0;
  const uint8_t* rest = size ? data + 1 : data;
  const size_t n = size ? size - 1 : 0;
  const uint8_t* nul = n ? static_cast<const uint8_t*>(std::memchr(rest, 0, n)) : nullptr;
  const size_t textlen = nul ? size_t(nul - rest) : n;
  const std::string text(reinterpret_cast<const char*>(rest), textlen);
  std::vector<uint8_t> trk(nul ? nul + 1 : rest + n, rest + n);

  DiskSpec spec;
  Geometry g{};
  if (decode_sidecar(text, &spec).empty()) g = spec.geometry;
  fs.put(sidecar_path(kImage), text);
  fs.put(kImage, {}, off_t(g.image_bytes()) + ((flags & 1) ? 1 : 0));
  if (!(flags & 2)) {
    trk.resize(size_t(track_file_size(g)), 0);
    if ((flags & 4) && trk.size() >= size_t(kTrackHeaderSize)) encode_track_header(g, trk.data());
  }
  const off_t tsize = off_t(trk.size());
  fs.put(track_path(kImage), std::move(trk), tsize);
}

// What the quick reading takes, the full reading takes the same way.
void checkplain(const std::string& text) {
  std::stringbuf buf(text);
  DiskSpec quick;
  DefectMap quick_defects;
  if (!read_plain_sidecar(buf, &quick, &quick_defects)) return;
  std::istringstream in(text);
  DiskSpec full;
  DefectMap full_defects;
  const std::string why = decode_sidecar_full(in, &full, &full_defects);
  check(why.empty(), "quick reading takes what the full one refuses", why);
  check(quick.geometry == full.geometry && quick.removable == full.removable && quick.fault == full.fault &&
            quick.defects.empty() && quick_defects.list() == full_defects.list(),
        "quick and full readings differ");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::MemFs fs;
  lay(fs, data, size);
  const std::string text(fs.get(sidecar_path(kImage))->data.begin(), fs.get(sidecar_path(kImage))->data.end());

  checkplain(text);
  DiskSpec decoded;
  const std::string why = decode_sidecar(text, &decoded);
  if (why.empty()) {
    checkspec(decoded);
    DiskSpec back;
    check(decode_sidecar(encode_sidecar(decoded), &back).empty(), "own description refused");
    check(back.geometry == decoded.geometry && back.removable == decoded.removable && back.fault == decoded.fault &&
              back.defects == decoded.defects,
          "description does not round-trip");
  } else {
    check(why.find('\n') == std::string::npos, "reason of more than one line", why);
  }

  std::string error;
  auto img = DiskImage::open(kImage, DiskImage::Access::read_write, fs, &error);
  if (!img) {
    check(fs.open_count() == 0, "a refused image left files open");
    check(!error.empty() && error.find('\n') == std::string::npos, "not one line of explanation", error);
    check(startswith(error, kImage), "explanation names no file", error);
    return 0;
  }
  check(why.empty(), "image opened with a description the decoder refuses", why);
  checkspec(img->spec());
  checktracks(*img);

  // The last sector reads, and a description saved and reopened is the same.
  const Geometry g = img->geometry();
  uint8_t buf[kSectorSize];
  check(img->read_sector(g.cylinders - 1, g.heads - 1, kSectorsPerTrack - 1, buf) == 0, "last sector unreadable");
  const DiskSpec spec = img->spec();
  check(img->save_spec(spec).empty(), "own description not saved");
  img.reset();
  auto again = DiskImage::open(kImage, DiskImage::Access::read_only, fs, &error);
  check(again != nullptr, "saved image does not reopen", error);
  check(again->spec().defects == spec.defects && again->spec().geometry == spec.geometry &&
            again->spec().removable == spec.removable && again->spec().fault == spec.fault,
        "saved description reads back differently");
  return 0;
}
