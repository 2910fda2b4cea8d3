// Fuzz target for the configuration file reader: whatever the file holds,
// the reader either gives definitions that keep the model's invariants or
// ends with one of its messages and status 2.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/capture.h"
#include "config/cnf.h"
#include "config/model.h"
#include "platform/console.h"
#include "base/unwind.h"

namespace {

using namespace rz;
using fuzz::broken;
using fuzz::Capture;

void check(bool ok, const char* what, const drvdef* d = nullptr) {
  if (!ok) broken(what, d ? d->dname : "");
}

bool startswith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The ending must be one of the reader's own reports.
void checkend(const std::string& err) {
  static const char* const reasons[] = {
      "Bad drive definition\n",   "Logical unit definitions not terminated\n", "Bad logical unit size\n",
      "Too many logical units\n", "No logical units defined\n",               "Bad logical unit definition\n",
  };
  if (err == "\aFUZZ.CNF is empty\n" || err == "\aInsufficient memory\n") return;
  if (!startswith(err, "\aError in FUZZ.CNF at line ")) broken("unknown ending", err);
  const size_t nl = err.find("\n");
  if (nl == std::string::npos || err.find(": drive name = ") > nl) broken("malformed report", err);
  for (const char* r : reasons)
    if (err.substr(nl + 1) == r) return;
  broken("unknown reason", err);
}

void checkunits(ModelState& st, drvdef* d) {
  const int32_t heads = d->maxhead + 1;
  const int32_t t = (int32_t{d->maxcyl} + 1) * heads;
  check(t <= 65535, "track count past 16 bits", d);

  // The chain, newest first, holds exactly maxlun + 1 records.
  ludef* byunit[8] = {};
  int n = 0;
  for (ludef* u = d->lulist; u; u = u->next) {
    check(n < 8, "more than eight units", d);
    byunit[n++] = u;
  }
  check(n == d->maxlun + 1, "chain length differs from maxlun + 1", d);

  st.curdrv = d;
  int32_t s = d->alttrks;
  for (int16_t lun = 0; lun <= d->maxlun; ++lun) {
    ludef* u = byunit[d->maxlun - lun];
    check(gldp(st, d, lun) == u, "gldp finds another record", d);
    check(u->scyl * heads + u->shead == s && u->shead < heads, "unit not where the last one ended", d);
    check(u->ntrks >= 1 && s + u->ntrks <= t, "unit outside the disk", d);
    check(u->nblks == std::min<int32_t>(int32_t{u->ntrks} * 17, 65535), "wrong block count", d);
    check(u->clsize >= 1 && u->clsize <= 32 && (u->clsize & (u->clsize - 1)) == 0, "bad allocation unit", d);
    check(u->nblks / u->clsize < 4080, "too many allocation units", d);
    check(u->dirblks >= 1 && u->dirblks <= 4095 && u->mtype <= 3, "bad directory or media type", d);
    const int32_t data = int32_t{u->nblks} - 2 * u->fatblks - u->dirblks - 1;
    check(data >= u->clsize && data % u->clsize == 0, "data area not whole allocation units", d);
    check(int32_t{u->fatblks} * 4096 >= 12 * (data / u->clsize + 2), "FAT too small", d);

    const trkrange r = gldlims(st, lun);
    const int32_t first = r.firstcyl * heads + r.firsthead, last = r.lastcyl * heads + r.lasthead;
    check(first == s && last == s + u->ntrks - 1, "gldlims disagrees with the unit", d);
    s += u->ntrks;
  }
  const trkrange alt = gldlims(st, -1);
  check(alt.lastcyl * heads + alt.lasthead == d->alttrks - 1, "gldlims of the alternate area", d);
}

void checkdefs(ModelState& st) {
  check(st.cnflist != nullptr, "returned without a definition");
  for (drvdef* d = st.cnflist; d; d = d->next) {
    check(std::memchr(d->dname, '\0', sizeof d->dname) != nullptr, "name not terminated");
    const size_t len = std::strlen(d->dname);
    check(len >= 1 && d->dname[0] != ' ' && d->dname[0] != '\t', "empty or untrimmed name", d);
    check(d->dname[len - 1] != ' ' && d->dname[len - 1] != '\t', "untrimmed name", d);
    check(d->maxhead >= 1 && d->maxhead <= 15 && d->steprate >= 0 && d->steprate <= 15, "bad heads or step", d);
    check(d->alttrks >= 1 && d->maxcyl >= 0 && d->maxlun >= 0 && d->maxlun <= 7, "bad drive fields", d);
    checkunits(st, d);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Capture con;
  ModelState st;
  st.con = &con;
  try {
    rdcnftext(st, std::string_view(reinterpret_cast<const char*>(data), size), "FUZZ.CNF");
  } catch (const ProgramEnd& e) {
    if (e.status != 2) broken("ending status", std::to_string(e.status));
    checkend(con.err_);
    return 0;
  }
  if (!con.err_.empty() || !con.out_.empty()) broken("output on success", con.err_ + con.out_);
  checkdefs(st);
  return 0;
}
