// Fuzz target for a kept copy as the next start finds it: the input is
// the copy (sealed again with its CRC when its first byte is odd, so that
// what lies behind the seal is explored too), put back by keepback on an
// emulated disk whose block 0 holds a table and whose tracks hold known
// data.
//
// Whatever the copy holds, putting it back must not crash or overflow;
// it may write only inside the alternate area or the one track it names;
// a copy that does not belong to the disk's record changes nothing; and
// afterwards nothing is kept any longer, or the copy still waits with the
// table not valid (alternates) or the record untouched (a track).
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ast/ast.h"
#include "ast/astrec.h"
#include "ast/keep.h"
#include "commands/state.h"
#include "base/unwind.h"
#include "fuzz/capture.h"
#include "fuzz/memfs.h"
#include "platform/console.h"
#include "emu/disk_image.h"
#include "emu/drive.h"
#include "emu/emu_bus.h"
#include "platform/keep_store.h"
#include "platform/le.h"

namespace {

using namespace rz;
using fuzz::broken;
using fuzz::Capture;

constexpr uint16_t kBase = 0x300;
constexpr int kCyls = 6, kHeads = 4;

// The copy in memory: what keepback gets, and whether it was dropped or
// set aside.
class MemKeep final : public KeepStore {
 public:
  std::string put(uint8_t, const std::vector<uint8_t>& b) override {
    bytes = b;
    held = true;
    return {};
  }
  int get(uint8_t, std::vector<uint8_t>* b, std::string*) override {
    if (!held) return 0;
    *b = bytes;
    return 1;
  }
  std::string sync(uint8_t) override { return {}; }
  std::string drop(uint8_t) override {
    held = false;
    return {};
  }
  std::string aside(uint8_t, std::string* where) override {
    *where = "aside";
    held = false;
    return {};
  }
  std::vector<uint8_t> bytes;
  bool held = false;
};

// Every block of the disk, to see which ones a put-back changed.
std::vector<uint8_t> snapshot(DiskImage& img) {
  std::vector<uint8_t> all(size_t(kCyls) * kHeads * 17 * 512);
  for (int c = 0; c < kCyls; ++c)
    for (int h = 0; h < kHeads; ++h)
      for (int s = 0; s < 17; ++s)
        if (img.read_sector(c, h, s, all.data() + ((size_t(c) * kHeads + h) * 17 + s) * 512) != 0)
          std::memset(all.data() + ((size_t(c) * kHeads + h) * 17 + s) * 512, 0xEE, 512);
  return all;
}

struct Rig {
  fuzz::MemFs fs;
  std::unique_ptr<Drive> drive;
  std::unique_ptr<EmuBus> bus;
  DiskImage* img = nullptr;
  drvdef d;
  ludef lu;
  std::vector<uint8_t> rec; // block 0's record

  Rig() {
    std::string why;
    auto disk = DiskImage::create("/fuzz/keep.img", Geometry{kCyls, kHeads}, false, fs, &why);
    if (!disk) broken("cannot make the disk", why);
    img = disk.get();
    std::vector<std::unique_ptr<DiskImage>> carts;
    carts.push_back(std::move(disk));
    drive = std::make_unique<Drive>(std::move(carts));
    bus = std::make_unique<EmuBus>(drive.get(), nullptr, kBase);
    d.maxcyl = kCyls - 1;
    d.maxhead = kHeads - 1;
    d.alttrks = 1;
    d.steprate = 5;
    lu.scyl = 0;
    lu.shead = 1;
    lu.ntrks = uint16_t(kCyls * kHeads - 1);
    d.lulist = &lu;
  }

  void wire(State& st, Capture& con, MemKeep& keep) {
    st.con = &con;
    st.bus = bus.get();
    st.keep = &keep;
    st.hpbase = kBase;
    st.hpdat = kBase, st.hperr = kBase + 1, st.hpsc = kBase + 2, st.hpsec = kBase + 3;
    st.hpcl = kBase + 4, st.hpch = kBase + 5, st.hpsdh = kBase + 6, st.hpcsr = kBase + 7;
    st.unitdrv[0] = &d;
    st.curdrv = &d;
    st.secbuf.assign(kSecbufSize, 0);
    st.astmax = 16;
    st.astab.assign(16, astent{});
  }

  // Every track formatted, every sector its own pattern, and block 0 a
  // record listing two sectors: the same disk before every input.
  void reset(State& st) {
    TrackFormat t;
    t.formatted = true;
    for (int k = 0; k < 17; ++k) t.ids[k] = {0, uint8_t((k * 7) % 17)};
    std::vector<uint8_t> b(512);
    for (int c = 0; c < kCyls; ++c)
      for (int h = 0; h < kHeads; ++h) {
        if (img->format_track(c, h, t) != 0) broken("cannot format");
        for (int s = 0; s < 17; ++s) {
          for (int i = 0; i < 512; ++i) b[i] = uint8_t(c * 31 + h * 7 + s * 3 + i);
          if (img->write_sector(c, h, s, b.data()) != 0) broken("cannot write");
        }
      }
    st.astab[0] = {2, 1, 3};
    st.astab[1] = {4, 0, 9};
    st.astcnt = 2;
    rec.assign(512, 0);
    astbuild(st, rec.data());
    if (img->write_sector(0, 0, 0, rec.data()) != 0) broken("cannot write block 0");
    st.astcnt = 0;
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Rig rig;
  Capture con;
  MemKeep keep;
  State st;
  rig.wire(st, con, keep);
  rig.reset(st);
  keep.bytes.assign(data, data + size);
  // A copy sealed as the program seals one, so that the fuzzer gets past
  // the CRC.
  if (size >= 12 && (data[0] & 1)) {
    keep.bytes[0] = 'R';
    w32l(keep.bytes.data() + 8,
         uint32_t(::crc32(::crc32(0, nullptr, 0), keep.bytes.data() + 12, uInt(keep.bytes.size() - 12))));
  }
  keep.held = true;
  const std::vector<uint8_t> before = snapshot(*rig.img);
  int r = 0;
  try {
    r = keepback(st);
  } catch (const Unwind& w) {
    broken("unwound", std::to_string(w.code));
  } catch (const ProgramEnd& e) {
    broken("ended the program", std::to_string(e.status));
  }
  const std::vector<uint8_t> after = snapshot(*rig.img);
  // Which tracks changed: only the alternate track, block 0 included, or
  // the one track the copy names.
  int tracks = 0;
  for (size_t t = 1; t < size_t(kCyls) * kHeads; ++t)
    tracks += std::memcmp(before.data() + t * 17 * 512, after.data() + t * 17 * 512, 17 * 512) != 0;
  if (tracks > 1) broken("a put-back changed more than one track");
  const bool changed = before != after;
  if (changed && keep.bytes.size() >= 12 + 512) {
    // A change needs a copy tied to the record in block 0.
    const uint8_t* p = keep.bytes.data() + 12;
    const bool tied = keep.bytes[4] == 1 ? std::memcmp(p, rig.rec.data(), 512) == 0 ||
                                               std::memcmp(p + 512, rig.rec.data(), 512) == 0
                                         : keep.bytes.size() >= 12 + 4 + 512 &&
                                               std::memcmp(p + 4, rig.rec.data(), 512) == 0;
    if (!tied) broken("a copy not tied to block 0's record was applied");
  } else if (changed) {
    broken("a short copy was applied");
  }
  if (r == 1 && keep.held) broken("put back, yet still kept");
  if (r != 1 && !keep.held) broken("not put back, yet nothing kept");
  return 0;
}
