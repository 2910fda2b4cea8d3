// The drive configuration file: drive lines, unit lines and end lines of
// ":"-separated fields, read into drvdef and ludef records with every
// unit's place on the disk and its MS-DOS geometry.
#include "config/cnf.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <system_error>

#include "config/dostext.h"
#include "config/geometry.h"
#include "config/model.h"
#include "base/conutil.h"
#include "base/unwind.h"

namespace rz {

namespace {

constexpr const char* kDefaultName = "RIVUZAZ.CNF";
constexpr uint16_t kNameLen = 80;
constexpr int kMaxUnits = 8;
constexpr int16_t kRestOfDisk = 10000; // what a size of -1 stands for
constexpr int32_t kMaxTracks = 65535;  // track counts are 16 bits

constexpr const char* kBadDrive = "Bad drive definition";
constexpr const char* kUnterminated = "Logical unit definitions not terminated";
constexpr const char* kBadSize = "Bad logical unit size";
constexpr const char* kTooMany = "Too many logical units";
constexpr const char* kNoUnits = "No logical units defined";
constexpr const char* kBadUnit = "Bad logical unit definition";

bool isblank(char c) { return c == ' ' || c == '\t'; }

class Reader {
 public:
  Reader(ModelState& st, std::istream& in, const char* name) : st_(st), text_(in), name_(name) {}

  void run();

 private:
  const char* cnfnext();
  std::size_t cnffield(char* dst, std::size_t size);
  int cnfnum(int16_t* place);
  [[noreturn]] void cnferr(const char* reason, const drvdef* d);

  void drive();
  bool unit(drvdef* d, int count, int32_t* s, int32_t t);

  ModelState& st_;
  DosText text_;
  std::string name_;
  char line_[128] = {};
  const char* place_ = line_;
  int lineno_ = 0;
};

// Next significant line: skips blank lines and "!" comment lines, every
// piece read counting as a line.
const char* Reader::cnfnext() {
  while (text_.next(line_, sizeof line_)) {
    ++lineno_;
    const char* p = skipws(line_);
    if (*p != '\0' && *p != '!') return place_ = p;
  }
  place_ = line_;
  return nullptr;
}

std::size_t Reader::cnffield(char* dst, std::size_t size) {
  const char* p = place_;
  while (isblank(*p)) ++p;
  std::size_t len = 0;
  for (; *p != '\0' && *p != ':'; ++p)
    if (len < size - 1) dst[len++] = *p;
  while (len > 0 && isblank(dst[len - 1])) --len;
  dst[len] = '\0';
  place_ = *p == ':' ? p + 1 : p;
  return len;
}

int Reader::cnfnum(int16_t* place) {
  char buf[20];
  cnffield(buf, sizeof buf);
  return decval(buf, place) > 0 ? 1 : 0;
}

void Reader::cnferr(const char* reason, const drvdef* d) {
  errf(st_, "\aError in %s at line %d: drive name = %s\n%s\n", name_.c_str(), lineno_, d ? d->dname : "",
       reason);
  throw ProgramEnd{2};
}

void Reader::run() {
  st_.cnflist = nullptr;
  while (cnfnext()) drive();
  if (!st_.cnflist) {
    errf(st_, "\a%s is empty\n", name_.c_str());
    throw ProgramEnd{2};
  }
}

// One drive definition, its drive line already the current line.
void Reader::drive() {
  drvdef* d = mkdrive(st_);
  d->next = st_.cnflist;

  const bool named = cnffield(d->dname, sizeof d->dname) > 0;
  int16_t* nums[] = {&d->maxcyl, &d->wpccyl, &d->lzcyl, &d->maxhead, &d->steprate, &d->alttrks};
  bool valid = true;
  for (int16_t* n : nums) valid = cnfnum(n) && valid;
  if (!named || !valid || !inrange(d->maxhead, 1, 15) || !inrange(d->steprate, 0, 15)) cnferr(kBadDrive, d);
  // The model needs the AST record's track and a disk whose tracks can be
  // counted in 16 bits.
  const int32_t t = (int32_t{d->maxcyl} + 1) * (int32_t{d->maxhead} + 1);
  if (d->alttrks < 1 || d->maxcyl < 0 || t > kMaxTracks) cnferr(kBadDrive, d);

  int32_t s = d->alttrks; // logical unit 0 begins after the alternate area
  int count = 0;
  while (unit(d, count, &s, t)) ++count;
  if (count == 0) cnferr(kNoUnits, d);
  d->maxlun = static_cast<int16_t>(count - 1);
  st_.cnflist = d;
}

// One unit line, or the end line (false). s is the running track count,
// t the disk's.
bool Reader::unit(drvdef* d, int count, int32_t* s, int32_t t) {
  if (!cnfnext()) cnferr(kUnterminated, d);
  int16_t size = 0;
  if (!cnfnum(&size) || size < -1) cnferr(kBadSize, d);
  if (size == 0) return false;
  if (size == -1) size = kRestOfDisk;
  if (count == kMaxUnits) cnferr(kTooMany, d);
  if (*s >= t) cnferr(kBadSize, d); // nothing of the disk is left for it

  // Compared in 32 bits, so that a large disk cannot wrap a unit round.
  int32_t n = size;
  if (*s + n > t) n = t - *s;
  ludef* u = mkunit(st_, d, static_cast<uint16_t>(n));

  int16_t mtype = 0, dirblks = 0;
  const bool valid = cnfnum(&mtype) && cnfnum(&dirblks);
  if (!valid || !inrange(mtype, 0, 3) || dirblks < 1) cnferr(kBadUnit, d);
  u->mtype = static_cast<uint8_t>(mtype);
  u->dirblks = dirblks;

  LuGeom g;
  if (lugeom(u->ntrks, u->dirblks, &g) != GeomResult::ok) cnferr(kBadUnit, d);
  u->nblks = g.nblks;
  u->clsize = g.clsize;
  u->fatblks = g.fatblks;
  u->dirblks = g.dirblks;
  *s += n;
  return true;
}

bool opens(const std::string& name, std::ifstream& f) {
  // Only a plain file: a device such as /dev/zero never ends, and a
  // pipe with no writer would wait for ever at the open.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec)) return false;
  f.open(name, std::ios::binary); // the reader makes the text conventions itself
  return f.is_open();
}

} // namespace

void rdcnfstream(ModelState& st, std::istream& in, const char* name) { Reader(st, in, name).run(); }

void rdcnftext(ModelState& st, std::string_view text, const char* name) {
  std::istringstream in{std::string(text)};
  rdcnfstream(st, in, name);
}

void rdcnf(ModelState& st) {
  outch(st, '\n');
  std::ifstream f;
  std::string name;
  for (bool retry = false;; retry = true) {
    const char* answer = prompt(st, "Disk configuration filename", kNameLen, kDefaultName);
    // Asking again at the end of input would try the default for ever. No
    // answer gives the default itself; the name typed on a last line
    // without a line end is an answer like any other.
    if (retry && ateof(st) && answer == kDefaultName) {
      errf(st, "\aEnd of input\n");
      throw ProgramEnd{2};
    }
    name = answer;
    if (opens(name, f)) break;
    errf(st, "\aCan't open: %s\n", name.c_str());
  }
  rdcnfstream(st, f, name.c_str());
}

} // namespace rz
