// Console dialogue helpers: line input, prompts, number parsing and the
// small text utilities every dialogue uses.
#include "base/conutil.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/brk.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "base/script.h"
#include "base/unwind.h"

namespace rz {
namespace {

// Character classes on the 7-bit set; bytes above 0x7F are in none.
bool isdig(char c) { return c >= '0' && c <= '9'; }
bool islow(char c) { return c >= 'a' && c <= 'z'; }
bool isblank7(char c) { return c == ' ' || c == '\t'; }
int hexdig(char c) {
  if (isdig(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
char up(char c) { return islow(c) ? char(c - 'a' + 'A') : c; }

// A message's text: on the stack while it is short, as most are.
class Text {
 public:
  void append(const char* p, size_t n) {
    if (!spilled_ && len_ + n <= sizeof small_) {
      std::memcpy(small_ + len_, p, n);
      len_ += n;
      return;
    }
    if (!spilled_) big_.assign(small_, len_), spilled_ = true;
    big_.append(p, n);
  }
  void assign(std::string text) {
    big_ = std::move(text);
    spilled_ = true;
  }
  std::string_view view() const { return spilled_ ? std::string_view(big_) : std::string_view(small_, len_); }

 private:
  char small_[256];
  size_t len_ = 0;
  bool spilled_ = false;
  std::string big_;
};

// The text of a format of plain text, %d and %s alone, without vsnprintf
// (the reports of a disk with thousands of failures are made of these:
// vsnprintf took a third of RDCHK's time on such a disk); false for any
// other format, left to vsnprintf.
bool quick_format(const char* fmt, va_list ap, Text* out) {
  for (const char* p = fmt; *p; ++p) {
    if (*p != '%') {
      const char* q = std::strchr(p, '%');
      const size_t n = q ? size_t(q - p) : std::strlen(p);
      out->append(p, n);
      p += n - 1;
      continue;
    }
    if (p[1] == 'd') {
      char digits[12];
      const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, va_arg(ap, int));
      out->append(digits, size_t(r.ptr - digits));
    } else if (p[1] == 's') {
      const char* t = va_arg(ap, const char*);
      if (!t) return false;
      out->append(t, std::strlen(t));
    } else {
      return false;
    }
    ++p;
  }
  return true;
}

std::string vformat(const char* fmt, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  char small[256];
  int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n < 0) return {};
  if (size_t(n) < sizeof small) return std::string(small, size_t(n));
  std::string big(size_t(n) + 1, '\0');
  std::vsnprintf(big.data(), big.size(), fmt, ap);
  big.resize(size_t(n));
  return big;
}

// One input byte. A read cut short by the break signal takes the break
// here; any other interruption just reads again.
int readc(BaseState& st) {
  for (;;) {
    brkpoll(st);
    int c = st.con->getc();
    if (c != Console::kIntr) return c;
  }
}

} // namespace

void brkpoll(BaseState& st) {
  if (st.brk && st.brk->take()) {
    st.brk->arm(); // the handler reinstalls itself before unwinding
    throw Unwind{1};
  }
}

namespace {
// The poll of every console call but a write to standard error, which
// lets an error report finish before a stop under --strict is taken.
void conpoll(BaseState& st) {
  brkpoll(st);
  scriptpoll(st, false);
}
} // namespace

void chkbrk(BaseState& st) { conpoll(st); }

void cmdabort(BaseState& st, const char* message) {
  errf(st, "\a%s\n", message);
  throw Unwind{2};
}

namespace {
// The text of a format and its arguments.
void format(Text* out, const char* fmt, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  const bool done = quick_format(fmt, copy, out);
  va_end(copy);
  if (!done) out->assign(vformat(fmt, ap));
}
} // namespace

void outf(BaseState& st, const char* fmt, ...) {
  Text text;
  va_list ap;
  va_start(ap, fmt);
  format(&text, fmt, ap);
  va_end(ap);
  outs(st, text.view());
}

void outs(BaseState& st, std::string_view text) {
  conpoll(st);
  st.con->out(text);
}

void errf(BaseState& st, const char* fmt, ...) {
  Text text;
  va_list ap;
  va_start(ap, fmt);
  format(&text, fmt, ap);
  va_end(ap);
  errs(st, text.view());
}

void errs(BaseState& st, std::string_view text) {
  brkpoll(st);
  st.con->err(text);
  scripterr(st, text);
}

ConHold::ConHold(BaseState& st) : st_(st) { st_.con->hold(); }
ConHold::~ConHold() { st_.con->release(); }

void outch(BaseState& st, char c) {
  conpoll(st);
  st.con->out(std::string_view(&c, 1));
}

char* getline(BaseState& st, char* buf, uint16_t n) {
  if (n == 0) return nullptr;
  scriptpoll(st, true);
  if (st.conend) {
    buf[0] = '\0';
    return nullptr;
  }
  uint16_t len = 0;
  bool ended = false; // a line end was read
  while (len + 1 < n) {
    int c = readc(st);
    if (c == Console::kEof) {
      st.conend = true;
      break;
    }
    if (c == '\n') {
      ended = true;
      break;
    }
    buf[len++] = char(c);
  }
  // A line longer than n - 1 characters: drop the rest of it.
  while (!ended && !st.conend) {
    int c = readc(st);
    if (c == Console::kEof) st.conend = true;
    if (c == '\n') ended = true;
  }
  // A text-mode line end may be CR LF; the CR belongs to the line end.
  if (ended && len > 0 && buf[len - 1] == '\r') --len;
  buf[len] = '\0';
  if (ended || len > 0) scriptecho(st, buf, len);
  char* text = const_cast<char*>(skipws(buf));
  return *text ? text : nullptr;
}

bool ateof(BaseState& st) { return st.conend; }

const char* prompt(BaseState& st, const char* question, uint16_t len, const char* dflt) {
  if (dflt)
    outf(st, "%s [%s]: ", question, dflt);
  else
    outf(st, "%s: ", question);
  uint16_t n = len + 1;
  if (len >= sizeof st.ansbuf) n = sizeof st.ansbuf;
  const char* ans = getline(st, st.ansbuf, n);
  return ans ? ans : dflt;
}

int yesno(BaseState& st, const char* question) {
  const char* ans = prompt(st, question, 12, "NO");
  std::string word = ans ? ans : "";
  upcase(word.data());
  return abbrev("Yes", word.c_str());
}

int confirm(BaseState& st) { return yesno(st, "Are you sure (YES/NO)"); }

int gethex(BaseState& st, uint16_t* place) {
  char num[22];
  const char* ans = getline(st, num, 20);
  if (!ans) return 0;
  return hexval(ans, place) > 0 ? 1 : -1;
}

int getdec(BaseState& st, int16_t* place) {
  char num[22];
  const char* ans = getline(st, num, 20);
  if (!ans) return 0;
  return decval(ans, place) > 0 ? 1 : -1;
}

uint16_t decval(const char* text, int16_t* place) {
  const char* p = text;
  bool neg = false;
  if (*p == '-') {
    neg = true;
    ++p;
  } else if (*p == '+') {
    ++p;
  }
  uint16_t v = 0;
  for (; isdig(*p); ++p) v = uint16_t(v * 10u + unsigned(*p - '0'));
  if (neg) v = uint16_t(0u - v);
  *place = int16_t(v);
  return uint16_t(p - text);
}

uint16_t hexval(const char* text, uint16_t* place) {
  const char* p = text;
  uint16_t v = 0;
  for (int d; (d = hexdig(*p)) >= 0; ++p) v = uint16_t(v * 16u + unsigned(d));
  *place = v;
  return uint16_t(p - text);
}

int abbrev(const char* pattern, const char* word) {
  if (!word) word = "";
  size_t i = 0;
  for (; pattern[i]; ++i) {
    if (word[i] == '\0' && islow(pattern[i])) return 1;
    if (up(pattern[i]) != word[i]) return 0;
  }
  return word[i] == '\0' ? 1 : 0;
}

int inrange(int16_t v, int16_t lo, int16_t hi) { return lo <= v && v <= hi ? 1 : 0; }

char* upcase(char* text) {
  for (char* p = text; *p; ++p) *p = up(*p);
  return text;
}

int16_t gcd(int16_t a, int16_t b) {
  if (b == 0) return a; // no divisor to take; the caller's b is never 0
  for (;;) {
    int r = int(a) % int(b);
    if (r == 0) return b;
    a = b;
    b = int16_t(r);
  }
}

const char* skipws(const char* text) {
  while (isblank7(*text)) ++text;
  return text;
}

int16_t wordval(const char* word) {
  const char* p = word;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool neg = false;
  if (*p == '-' || *p == '+') neg = *p++ == '-';
  uint16_t v = 0;
  for (; isdig(*p); ++p) v = uint16_t(v * 10u + unsigned(*p - '0'));
  return int16_t(neg ? uint16_t(0u - v) : v);
}

void nomem(BaseState& st) {
  // Written directly: a pending break must not turn the end into an unwind.
  if (st.con) st.con->err("\aInsufficient memory\n");
  throw ProgramEnd{2};
}

void clrscr(BaseState& st) {
  conpoll(st);
  // Only a terminal has a screen to clear; a transcript gets nothing.
  if (st.con->is_tty()) st.con->out("\x1b[H\x1b[2J");
}

uint16_t dosdate(BaseState& st) {
  DateTime t = st.clock->now();
  int year = t.year < 1980 ? 1980 : t.year > 2107 ? 2107 : t.year; // what 7 bits can hold
  return uint16_t((year - 1980) * 512 + t.month * 32 + t.day);
}

uint16_t dostime(BaseState& st) {
  DateTime t = st.clock->now();
  return uint16_t(t.hour * 2048 + t.minute * 32 + t.second / 2);
}

} // namespace rz
