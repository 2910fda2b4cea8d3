// An in-process rig for the command tests: hand-made drive types over
// emulated disks, with the handlers called as the command loop calls them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cstring>
#include <memory>
#include <sstream>

#include "ast/ast.h"
#include "commands/commands.h"
#include "shell/setup.h"
#include "commands/state.h"
#include "hdc/driveops.h"
#include "shell/shell.h"
#include "base/unwind.h"
#include "config/model.h"
#include "tests/support/session.h"

namespace rz::test {

// The geometry of one logical unit; its place follows from the order.
struct UnitGeom {
  uint16_t ntrks = 79;
  int16_t dirblks = 1;
  int16_t clsize = 1;
  int16_t fatblks = 1;
  uint8_t mtype = 0;
};

struct DriveGeom {
  const char* name = "TEST 20x4";
  int16_t cylinders = 20;
  int16_t heads = 4;
  int16_t alttrks = 1;
  std::vector<UnitGeom> units = {UnitGeom{79}}; // the whole disk
};

class CommandRig {
 public:
  // One drive per geometry, each on its own fresh image (unit n uses
  // image "diskN.img"). Nothing is opened until start().
  explicit CommandRig(std::vector<DriveGeom> drives = {DriveGeom{}});

  // Path of unit n's image, for defects and faults before start().
  std::string img(int unit = 0) const { return s.dir / ("disk" + std::to_string(unit) + ".img"); }

  // Opens the machine and sets the state up as set-up leaves it: drive
  // types chosen, buffers allocated, the start unit restored and its AST
  // read (when the disk holds one).
  State& start(uint8_t unit = 0);

  // Scripts standard input and forgets the output captured so far.
  void say(std::string input) {
    s.input(std::move(input));
    st.conend = false; // new input: its end is not reached yet
  }

  // Calls a handler with the words of `args` (split at blanks). Gives the
  // unwind code (1 break, 2 abort) when the command ended through the
  // recovery point, else 0.
  int cmd(cmdfn fn, const std::string& args = {});

  // Formats every track of unit u's image through the program's formatter
  // (the alternate area too when alt), then writes an empty AST.
  void prepare(bool alt = true);

  // Closes the machine so that fn can work on the image files (they are
  // locked while open), then opens it again; the state is kept.
  template <typename Fn>
  void offline(Fn fn) {
    s.close();
    fn();
    s.wire();
  }
  // A media defect that appears after start(), for example after the
  // format that it would have made fail.
  void defect(int cyl, int head, int sec, DefectKind kind, int unit = 0) {
    offline([&] { add_defect(img(unit), cyl, head, sec, kind); });
  }
  // What the image records of a track's format.
  TrackFormat track(int cyl, int head, int unit = 0) {
    TrackFormat t;
    offline([&] { t = track_of(img(unit), cyl, head); });
    return t;
  }

  std::vector<astent> ast() const;
  std::string out() const { return s.out(); }
  std::string err() const { return s.err(); }
  // A logical unit of the current drive.
  ludef& lu(int16_t n);

  Session s;
  State& st;

 private:
  std::vector<DriveGeom> geoms_;
};

// The AST as "(c,h,s) ..." for readable comparisons.
inline std::string astlist(const std::vector<astent>& v) {
  std::string s;
  for (const astent& e : v)
    s += (s.empty() ? "(" : " (") + std::to_string(e.cyl) + "," + std::to_string(e.head) + "," +
         std::to_string(e.sec) + ")";
  return s;
}

inline CommandRig::CommandRig(std::vector<DriveGeom> drives) : st(s.st), geoms_(std::move(drives)) {
  for (size_t u = 0; u < geoms_.size(); ++u) {
    std::string path = s.image("disk" + std::to_string(u) + ".img", geoms_[u].cylinders, geoms_[u].heads);
    (u == 0 ? s.opt.disk0 : s.opt.disk1) = {path};
  }
}

inline State& CommandRig::start(uint8_t unit) {
  s.wire();
  for (size_t u = 0; u < geoms_.size(); ++u) {
    const DriveGeom& g = geoms_[u];
    drvdef* d = mkdrive(st);
    std::strncpy(d->dname, g.name, sizeof d->dname - 1);
    d->maxcyl = static_cast<int16_t>(g.cylinders - 1);
    d->maxhead = static_cast<int16_t>(g.heads - 1);
    d->wpccyl = static_cast<int16_t>(g.cylinders / 2);
    d->lzcyl = static_cast<int16_t>(g.cylinders - 1);
    d->steprate = 5;
    d->alttrks = g.alttrks;
    d->maxlun = static_cast<int16_t>(g.units.size() - 1);
    for (const UnitGeom& ug : g.units) {
      ludef* l = mkunit(st, d, ug.ntrks);
      l->dirblks = ug.dirblks;
      l->clsize = ug.clsize;
      l->fatblks = ug.fatblks;
      l->mtype = ug.mtype;
    }
    st.unitdrv[u] = d;
  }
  st.maxunit = static_cast<int16_t>(geoms_.size() - 1);
  allocbufs(st);
  st.curunit = unit;
  st.curdrv = st.unitdrv[unit];
  unitrestore(st, 1);
  astread(st);
  return st;
}

inline int CommandRig::cmd(cmdfn fn, const std::string& args) {
  std::vector<std::string> w;
  std::istringstream in(args);
  for (std::string word; in >> word;) w.push_back(word);
  std::vector<char*> p;
  for (std::string& word : w) p.push_back(word.data());
  p.push_back(nullptr);
  try {
    fn(st, static_cast<int16_t>(w.size()), p.data());
  } catch (const Unwind& u) {
    return u.code;
  }
  return 0;
}

inline void CommandRig::prepare(bool alt) {
  if (alt && !astclear(st)) throw std::runtime_error("prepare: astclear failed: " + err());
  for (int16_t n = 0; n <= st.curdrv->maxlun; ++n)
    if (!fmtrange(st, n)) throw std::runtime_error("prepare: format failed: " + err());
  say("");
}

inline std::vector<astent> CommandRig::ast() const {
  return std::vector<astent>(st.astab.begin(), st.astab.begin() + st.astcnt);
}

inline ludef& CommandRig::lu(int16_t n) {
  ludef* l = st.curdrv->lulist;
  for (int16_t i = st.curdrv->maxlun; i > n; --i) l = l->next;
  return *l;
}

} // namespace rz::test
