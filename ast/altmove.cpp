// Moving the alternates' data when the table's positions change, so that
// every entry finds its own data in its (new) alternate block.
//
// The moves run while a surface check walks its range with secbuf as its
// track buffer and reports the failure that made it list a sector right
// after: they use a buffer of their own, print nothing, give back the
// position registers, curbuf and hderrno, and end with the sector's own
// command again so that the report shows its registers. A block that
// cannot be read or written is left as it is and the other moves go on.
#include "ast/altmove.h"

#include <vector>

#include "ast/ast.h"
#include "config/model.h"
#include "hdc/driveops.h"
#include "hdc/taskfile.h"

namespace rz {

namespace {

// What the moves change and the caller goes on with.
class Keep {
 public:
  explicit Keep(State& st)
      : st_(st), cyl_(st.curcyl), head_(st.curhead), sec_(st.cursec), buf_(st.curbuf), err_(st.hderrno) {}
  ~Keep() {
    st_.curcyl = cyl_;
    st_.curhead = head_;
    st_.cursec = sec_;
    st_.curbuf = buf_;
    st_.hderrno = err_;
  }
  Keep(const Keep&) = delete;
  Keep& operator=(const Keep&) = delete;

 private:
  State& st_;
  int16_t cyl_;
  uint8_t head_, sec_;
  uint8_t* buf_;
  uint16_t err_;
};

void atblk(State& st, uint32_t blk, uint8_t* buf) {
  blk2chs(st, blk, &st.curcyl, &st.curhead, &st.cursec);
  st.curbuf = buf;
}

void atent(State& st, const astent& e, uint8_t* buf) {
  st.curcyl = e.cyl;
  st.curhead = e.head;
  st.cursec = e.sec;
  st.curbuf = buf;
}

// Block `from` to block `to`, written in place (alternates are system
// sectors, never redirected).
void copyblk(State& st, uint32_t from, uint32_t to, uint8_t* buf) {
  atblk(st, from, buf);
  if (!readok(hdread(st))) return;
  atblk(st, to, buf);
  hdwrite(st);
}

// The controller's last command, on sector e, ended in a write fault: a
// write check failed there and is about to report it.
bool wrotefault(State& st, const astent& e) {
  if (!st.curbuf || !(inb(st, st.hpcsr) & kStWf)) return false;
  const uint8_t sdh = uint8_t(st.curunit << 4 | e.head);
  return inb(st, st.hpsec) == e.sec && inb(st, st.hpcl) == uint8_t(e.cyl) &&
         inb(st, st.hpch) == uint8_t(uint16_t(e.cyl) >> 8) && (inb(st, st.hpsdh) & 0x1F) == sdh;
}

} // namespace

void altins(State& st, uint16_t k) {
  const uint16_t n = astn(st);
  if (!st.astvalid || k < 1 || k > n) return;
  const astent e = st.astab[k - 1];
  const bool wf = wrotefault(st, e);
  uint8_t* const theirs = st.curbuf;
  Keep keep(st);
  std::vector<uint8_t> buf(st.secsize);
  // From the last down, so that no block is overwritten before it moved
  // (none when the new entry is the last).
  for (uint32_t j = n - 1u; j >= k; --j) copyblk(st, j, j + 1, buf.data());
  atent(st, e, buf.data());
  const bool got = readok(hdread(st));
  if (got) {
    atblk(st, k, buf.data());
    hdwrite(st);
  } // else block k keeps what it held
  // A surface check reports the controller's registers right after: the
  // last command is again the one that failed on the sector, a write of
  // the check's own data after a write fault, else a read.
  if (wf) {
    atent(st, e, theirs);
    hdwrite(st);
  } else if (got) {
    atent(st, e, buf.data());
    hdread(st);
  }
}

void altdel(State& st, uint16_t first, uint16_t n, uint16_t was) {
  if (!st.astvalid || first < 1 || n == 0 || uint32_t(first) + n > was) return;
  Keep keep(st);
  std::vector<uint8_t> buf(st.secsize);
  // From the first up: every block goes to one already moved or removed.
  for (uint32_t j = uint32_t(first) + n; j <= was; ++j) copyblk(st, j, j - n, buf.data());
}

} // namespace rz
