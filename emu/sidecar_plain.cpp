#include "emu/sidecar_plain.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "emu/sidecar.h"
#include "emu/sidecar_reader.h"

namespace rz {
namespace {

constexpr int kEof = std::char_traits<char>::eof();
constexpr int kDigitsMost = 9; // more, and the full reading decides

// The text a byte at a time from a buffer of its own, filled a large
// piece at a time.
class Scan {
 public:
  explicit Scan(std::streambuf& in) : in_(in) {}

  int peek() { return p_ < end_ || fill() ? uint8_t(*p_) : kEof; }
  int take() { return p_ < end_ || fill() ? uint8_t(*p_++) : kEof; }
  void blanks() {
    for (int c = peek(); c == ' ' || c == '\n' || c == '\t' || c == '\r'; c = peek()) ++p_;
  }
  // The byte c after blanks, taken.
  bool eat(char c) {
    blanks();
    if (peek() != uint8_t(c)) return false;
    ++p_;
    return true;
  }
  // After blanks, the byte c (taken, true) or the byte `other` (left, false
  // with *ok); anything else clears *ok.
  bool eat_or(char c, char other, bool* ok) {
    blanks();
    const int got = peek();
    if (got == uint8_t(c)) ++p_;
    else if (got != uint8_t(other)) *ok = false;
    return got == uint8_t(c);
  }
  bool at_end() {
    blanks();
    return peek() == kEof;
  }
  int peek_after_blanks() {
    blanks();
    return peek();
  }
  // A string of printable ASCII without quote or backslash, no longer than
  // a description's longest name.
  bool name(std::string_view* out) {
    if (!eat('"')) return false;
    size_t n = 0;
    for (int c = take(); c != '"'; c = take()) {
      if (c < 0x20 || c > 0x7E || c == '\\' || n == sizeof text_) return false;
      text_[n++] = char(c);
    }
    *out = std::string_view(text_, n);
    return true;
  }
  // A whole number of a few digits: no leading zero, no fraction or
  // exponent after it.
  bool whole(int64_t* out) {
    blanks();
    const bool minus = peek() == '-';
    if (minus) ++p_;
    int64_t v = 0;
    int n = 0;
    for (int c = peek(); c >= '0' && c <= '9'; ++p_, c = peek()) {
      if (++n > kDigitsMost || (n == 2 && v == 0)) return false;
      v = v * 10 + (c - '0');
    }
    const int c = peek();
    if (n == 0 || c == '.' || c == 'e' || c == 'E' || (minus && v == 0)) return false;
    *out = minus ? -v : v;
    return true;
  }
  // At least n bytes from here on in the buffer, or all that is left of
  // the text: where they start, with their number in *have.
  const char* window(size_t n, size_t* have) {
    if (size_t(end_ - p_) < n) {
      const size_t left = size_t(end_ - p_);
      std::memmove(buf_, p_, left);
      p_ = buf_;
      end_ = buf_ + left;
      for (std::streamsize got = 1; got > 0 && end_ < buf_ + sizeof buf_;) {
        char* to = buf_ + (end_ - buf_);
        got = in_.sgetn(to, std::streamsize(buf_ + sizeof buf_ - to));
        end_ += got > 0 ? got : 0;
      }
    }
    *have = size_t(end_ - p_);
    return p_;
  }
  // Takes n bytes of the window.
  void skip(size_t n) { p_ += n; }
  bool flag(bool* out) {
    blanks();
    const char* word = peek() == 't' ? "true" : "false";
    for (const char* p = word; *p; ++p)
      if (take() != *p) return false;
    *out = word[0] == 't';
    return true;
  }

 private:
  bool fill() {
    const std::streamsize n = in_.sgetn(buf_, sizeof buf_);
    p_ = buf_;
    end_ = buf_ + (n > 0 ? n : 0);
    return n > 0;
  }

  std::streambuf& in_;
  char buf_[1 << 16];
  const char* p_ = buf_;
  const char* end_ = buf_;
  char text_[kLongestSidecarName];
};

bool within(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

// Index of a name in a list of names, or -1.
template <size_t N>
int which(std::string_view name, const std::string_view (&names)[N]) {
  // Compared a byte at a time: the names are short, and a call of memcmp
  // for each field of 100,000 defects shows in the profile.
  for (size_t i = 0; i < N; ++i) {
    if (name.size() != names[i].size()) continue;
    size_t k = 0;
    while (k < name.size() && name[k] == names[i][k]) ++k;
    if (k == name.size()) return int(i);
  }
  return -1;
}

// The kind of the defect before, kept: a long list repeats a few kinds.
struct LastKind {
  std::string text;
  DefectKind kind = DefectKind::none;
  uint16_t param = 0;
};

// The fields of one defect object in the form the programs write it, read
// straight from the scanner's buffer; whatever does not have that form
// exactly is left (nothing taken, false) to the general reading below.
// About a tenth of its time on a long list.
class Written {
 public:
  Written(const char* p, size_t n) : p_(p), end_(p + n) {}
  bool lit(std::string_view t) {
    if (size_t(end_ - p_) < t.size() || std::memcmp(p_, t.data(), t.size()) != 0) return false;
    p_ += t.size();
    return true;
  }
  // As Scan::whole takes them, but never a minus.
  bool whole(int64_t* out) {
    int64_t v = 0;
    int n = 0;
    for (; p_ < end_ && *p_ >= '0' && *p_ <= '9'; ++p_)
      if (++n > kDigitsMost || (n == 2 && v == 0)) return false;
      else v = v * 10 + (*p_ - '0');
    *out = v;
    return n > 0;
  }
  // The name t and its closing quote, taken, or nothing.
  bool quoted(std::string_view t) {
    if (size_t(end_ - p_) <= t.size() || p_[t.size()] != '"' || std::memcmp(p_, t.data(), t.size()) != 0)
      return false;
    p_ += t.size() + 1;
    return true;
  }
  // As Scan::name takes one after its opening quote.
  bool name(std::string_view* out) {
    const char* from = p_;
    for (; p_ < end_ && *p_ != '"'; ++p_)
      if (*p_ < 0x20 || *p_ > 0x7E || *p_ == '\\' || size_t(p_ - from) == kLongestSidecarName) return false;
    if (p_ == end_) return false;
    *out = std::string_view(from, size_t(p_ - from));
    ++p_;
    return true;
  }
  size_t taken(const char* start) const { return size_t(p_ - start); }

 private:
  const char* p_;
  const char* end_;
};

// The written form {"cylinder":C,"head":H,"sector":S,"kind":"K"} with
// ,"count":N before the brace when it has one: true with *d, every check
// of the general reading passed.
bool written_defect(Scan& s, const Geometry& g, LastKind& last, Defect* d) {
  size_t have = 0;
  const char* start = s.window(128, &have);
  Written w(start, have);
  int64_t cyl = 0, head = 0, sec = 0, count = 0;
  std::string_view kind;
  if (!w.lit("{\"cylinder\":") || !w.whole(&cyl) || !w.lit(",\"head\":") || !w.whole(&head) ||
      !w.lit(",\"sector\":") || !w.whole(&sec) || !w.lit(",\"kind\":\""))
    return false;
  // Most often the kind before again.
  if (!last.text.empty() && w.quoted(last.text)) kind = last.text;
  else if (!w.name(&kind)) return false;
  if (w.lit(",\"count\":") && !w.whole(&count)) return false;
  if (!w.lit("}") || !within(cyl, 0, g.cylinders - 1) || !within(head, 0, g.heads - 1) ||
      !within(sec, 0, kSectorsPerTrack - 1) || !within(count, 0, 255))
    return false;
  if (kind != last.text) {
    uint16_t param = 0;
    const auto k = parse_defect(kind, &param);
    if (!k || *k == DefectKind::none) return false;
    last.text = kind;
    last.kind = *k;
    last.param = param;
  }
  Defect got;
  got.cylinder = int(cyl);
  got.head = int(head);
  got.sector = int(sec);
  got.kind = last.kind;
  got.param = last.param;
  got.count = uint8_t(count);
  if (!check_defect(got).empty()) return false;
  *d = got;
  s.skip(w.taken(start));
  return true;
}

// One defect object, checked as decode_sidecar checks it.
bool defect(Scan& s, const Geometry& g, LastKind& last, Defect* d) {
  s.blanks();
  if (written_defect(s, g, last, d)) return true;
  static constexpr std::string_view kNames[] = {"cylinder", "head", "sector", "kind", "count"};
  enum { cylinder, head, sector, kind, count };
  if (!s.eat('{')) return false;
  int64_t v[5] = {};
  unsigned seen = 0;
  std::string_view text;
  bool ok = true;
  if (s.eat_or('}', '"', &ok) || !ok) return false; // an empty defect lacks its fields
  do {
    if (!s.name(&text)) return false;
    const int f = which(text, kNames);
    if (f < 0 || (seen & (1u << f)) || !s.eat(':')) return false;
    seen |= 1u << f;
    if (f == kind || (f == sector && s.peek_after_blanks() == '"')) {
      if (!s.name(&text)) return false;
      if (f == sector) {
        if (text != "all") return false;
        v[sector] = kAllSectors;
      } else {
        if (text != last.text) {
          const auto k = parse_defect(text, &last.param);
          if (!k || *k == DefectKind::none) return false;
          last.text = text;
          last.kind = *k;
        }
        d->kind = last.kind;
        d->param = last.param;
      }
    } else if (!s.whole(&v[f]) || (f == sector && v[f] == kAllSectors)) {
      return false;
    }
  } while (s.eat_or(',', '}', &ok) && ok);
  if (!ok || !s.eat('}')) return false;
  constexpr unsigned kNeeded = (1u << cylinder) | (1u << head) | (1u << sector) | (1u << kind);
  if ((seen & kNeeded) != kNeeded || !within(v[cylinder], 0, g.cylinders - 1) || !within(v[head], 0, g.heads - 1) ||
      !(v[sector] == kAllSectors || within(v[sector], 0, kSectorsPerTrack - 1)) || !within(v[count], 0, 255))
    return false;
  d->cylinder = int(v[cylinder]);
  d->head = int(v[head]);
  d->sector = int(v[sector]);
  d->count = uint8_t(v[count]);
  return check_defect(*d).empty();
}

bool defects(Scan& s, const Geometry& g, DefectMap* map) {
  if (!s.eat('[')) return false;
  bool ok = true;
  if (s.eat_or(']', '{', &ok) || !ok) return ok;
  LastKind last;
  do {
    Defect d;
    if (!defect(s, g, last, &d)) return false;
    map->set(d);
  } while (s.eat_or(',', ']', &ok) && ok);
  return ok && s.eat(']');
}

} // namespace

bool read_plain_sidecar(std::streambuf& in, DiskSpec* out, DefectMap* out_defects) {
  static constexpr std::string_view kNames[] = {"rivuzaz-disk", "cylinders", "heads",   "sectors",
                                                "sector_size",  "removable", "fault",   "defects"};
  enum { version, cylinders, heads, sectors, sector_size, removable, fault, defect_list };
  Scan s(in);
  if (!s.eat('{')) return false;
  DiskSpec spec;
  DefectMap map;
  int64_t v[5] = {};
  unsigned seen = 0;
  std::string_view text;
  bool ok = true;
  do {
    if (!s.name(&text)) return false;
    const int f = which(text, kNames);
    if (f < 0 || (seen & (1u << f)) || !s.eat(':')) return false;
    seen |= 1u << f;
    if (f < removable) {
      if (!s.whole(&v[f])) return false;
    } else if (f == removable) {
      if (!s.flag(&spec.removable)) return false;
    } else if (f == fault) {
      const auto parsed = s.name(&text) ? parse_fault(text) : std::nullopt;
      if (!parsed) return false;
      spec.fault = *parsed;
    } else {
      // The defects need the geometry: the fields come first.
      if (seen != (1u << (defect_list + 1)) - 1 || v[version] != 1 ||
          !within(v[cylinders], 1, kMaxCylinders) || !within(v[heads], kMinHeads, kMaxHeads) ||
          v[sectors] != kSectorsPerTrack || v[sector_size] != kSectorSize)
        return false;
      spec.geometry = {int(v[cylinders]), int(v[heads])};
      map = DefectMap(spec.geometry);
      if (!defects(s, spec.geometry, &map)) return false;
    }
  } while (s.eat_or(',', '}', &ok) && ok);
  // Every field was there: the defects come only after all the others.
  if (!ok || !s.eat('}') || !s.at_end() || !(seen & (1u << defect_list))) return false;
  *out = std::move(spec);
  *out_defects = std::move(map);
  return true;
}

} // namespace rz
