// DUMP t h s: one physical sector of the current unit in hexadecimal.
#include "commands/dump.h"

#include <cstdio>

#include "commands/cmdutil.h"
#include "commands/commands.h"
#include "hdc/driveops.h"
#include "hdc/taskfile.h"
#include "base/conutil.h"

namespace rz {

namespace {
constexpr int kPerLine = 16;
} // namespace

void dumpline(char* out, const uint8_t* p, uint16_t off) {
  static const char kHex[] = "0123456789abcdef";
  char* o = out + std::snprintf(out, 6, "%04x ", off);
  for (int k = 0; k < kPerLine; ++k) {
    *o++ = k == 8 ? '-' : ' ';
    *o++ = kHex[p[k] >> 4];
    *o++ = kHex[p[k] & 15];
  }
  *o++ = ' ';
  *o++ = '|';
  for (int k = 0; k < kPerLine; ++k) *o++ = p[k] < 0x20 || p[k] > 0x7E ? '_' : static_cast<char>(p[k]);
  *o++ = '|';
  *o = '\0';
}

void dodump(State& st, int16_t count, char** words) {
  chs at;
  if (!getchs(st, count, words, &at)) return;
  if (!unitrestore(st, 1)) return;
  // The sector itself is read, even when it is listed in the AST.
  uint16_t rc = hdread(st, at, st.secbuf.data());
  if (!readok(rc)) {
    hderror(st, rc, 0); // reported only: a fatal code does not unwind here
    return;
  }
  char line[kDumpLine + 1];
  for (uint16_t off = 0; off < st.secsize; off += kPerLine) {
    dumpline(line, st.secbuf.data() + off, off);
    outf(st, "%s\n", line);
  }
}

} // namespace rz
