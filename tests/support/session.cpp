#include "tests/support/session.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "emu/disk_image.h"
#include "platform/file_io.h"
#include "emu/kept_slots.h"
#include "platform/le.h"
#include "formats/track_record.h"
#include "shell/shell.h"
#include "base/unwind.h"

namespace rz::test {

void plant_kept_copy(const std::string& image, bool legacy) {
  // Sealed as the program seals its copies; what it holds does not matter
  // to a reader that only has to see that something waits.
  std::vector<uint8_t> b(12 + 1024, 0);
  std::memcpy(b.data(), "RZKP\x01\x01", 6);
  w32l(b.data() + 8, uint32_t(::crc32(::crc32(0, nullptr, 0), b.data() + 12, uInt(b.size() - 12))));
  if (legacy) {
    write_file(image + ".keep", std::string(b.begin(), b.end()));
    return;
  }
  std::string bad;
  const int fd = open_regular(posix_io(), track_path(image), O_RDWR, &bad);
  if (fd < 0) throw std::runtime_error(bad);
  uint8_t head[kTrackHeaderSize] = {};
  int err = read_all(posix_io(), fd, head, sizeof head, 0);
  if (!err) err = kept_put(posix_io(), fd, Geometry{r16l(head + 6), r16l(head + 8)}, b);
  posix_io().close(fd);
  if (err) throw std::runtime_error(track_path(image) + ": cannot keep a copy");
}

bool kept_copy(const std::string& image) {
  if (std::filesystem::exists(image + ".keep")) return true;
  std::string bad;
  const int fd = open_regular(posix_io(), track_path(image), O_RDONLY, &bad);
  if (fd < 0) return false;
  // The geometry from the track file's header.
  uint8_t head[kTrackHeaderSize] = {};
  std::vector<uint8_t> copy;
  int err = read_all(posix_io(), fd, head, sizeof head, 0);
  const Geometry g{r16l(head + 6), r16l(head + 8)};
  const bool got = err == 0 && kept_get(posix_io(), fd, g, &copy, &err) == 1;
  posix_io().close(fd);
  return got;
}
namespace {

std::unique_ptr<DiskImage> open_image(const std::string& path, DiskImage::Access a) {
  std::string error;
  auto img = DiskImage::open(path, a, posix_io(), &error);
  if (!img) throw std::runtime_error(error);
  return img;
}

// Runs in another current folder for as long as it lives.
class InDir {
 public:
  explicit InDir(const std::string& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDir() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

} // namespace

TempDir::TempDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/rivuzaz-test-XXXXXX";
  if (!mkdtemp(templ.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void make_image(const std::string& path, int cylinders, int heads, bool removable) {
  std::string error;
  if (!DiskImage::create(path, {cylinders, heads}, removable, posix_io(), &error)) throw std::runtime_error(error);
}

void add_defect(const std::string& path, int cyl, int head, int sector, DefectKind kind, int param) {
  auto img = open_image(path, DiskImage::Access::read_write);
  DiskSpec spec = img->spec();
  set_defect(spec, {cyl, head, sector, kind, 0, uint16_t(param)});
  if (std::string e = img->save_spec(spec); !e.empty()) throw std::runtime_error(e);
}

void set_fault(const std::string& path, DriveFault fault) {
  auto img = open_image(path, DiskImage::Access::read_write);
  DiskSpec spec = img->spec();
  spec.fault = fault;
  if (std::string e = img->save_spec(spec); !e.empty()) throw std::runtime_error(e);
}

TrackFormat track_of(const std::string& path, int cyl, int head) {
  return open_image(path, DiskImage::Access::read_only)->track(cyl, head);
}

std::vector<uint8_t> read_block(const std::string& path, int64_t block) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> data(kSectorSize);
  in.seekg(block * kSectorSize);
  if (!in.read(reinterpret_cast<char*>(data.data()), kSectorSize))
    throw std::runtime_error(path + ": no block " + std::to_string(block));
  return data;
}

std::string write_file(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), std::streamsize(content.size()));
  if (!out) throw std::runtime_error(path + ": cannot write");
  return path;
}

std::string copy_source_file(std::string_view from, const std::string& to) {
  std::filesystem::copy_file(std::string(kSourceDir) + "/" + std::string(from), to,
                             std::filesystem::copy_options::overwrite_existing);
  return to;
}

Session::Session(std::string input) : con(std::move(input)) {}

Session::~Session() { close(); }

std::string Session::image(const std::string& name, int cylinders, int heads) {
  std::string path = dir / name;
  make_image(path, cylinders, heads);
  if (first_image_.empty()) first_image_ = path;
  return path;
}

State& Session::wire() {
  if (machine) return st;
  if (opt.disk0.empty()) opt.disk0 = {first_image_.empty() ? image("disk0.img") : first_image_};
  std::string error;
  // The suite's second run: every session with the drive as slow as a real one.
  if (std::getenv("RIVUZAZ_TEST_REAL_TIMING")) opt.real_timing = true;
  machine = Machine::open(opt, &error);
  if (!machine) throw std::runtime_error(error);
  st.con = &con;
  st.clock = &clock;
  st.brk = &brk;
  st.bus = &machine->bus();
  st.keep = machine->keep_store();
  Machine* m = machine.get();
  st.change_cartridge = [m](uint8_t unit) { m->change_cartridge(unit); };
  st.disk_shape = [m](uint8_t unit, DiskShape* d) { return m->disk_in(unit, &d->name, &d->cylinders, &d->heads); };
  st.script = {opt.echo, opt.strict, opt.progress_lines};
  setports(st, opt.base);
  return st;
}

int Session::run() {
  wire();
  InDir in(dir.path());
  try {
    return rz::run(st);
  } catch (const ProgramEnd& end) {
    return end.status;
  } catch (const Unwind& u) {
    ADD_FAILURE() << "an unwind (code " << u.code << ") left the program";
    return -1;
  }
}

void Session::close() {
  st.bus = nullptr;
  st.keep = nullptr;
  st.change_cartridge = nullptr;
  st.disk_shape = nullptr;
  machine.reset();
}

} // namespace rz::test
