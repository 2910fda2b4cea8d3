/*
 * Checks the options of a prepare run against the drive configuration and turns them into the
 * commands and label answers to be typed. make_plan() reads the configuration, finds the drive
 * type and then fills in geometry, units, labels and steps; labels need the unit count, so units
 * come first. Errors travel as returned text, empty for success. After an error the plan may be
 * partly filled and must not be used.
 */
#include "prepare/plan.h"

#include <cctype>
#include <charconv>

#include "commands/state.h"
#include "base/unwind.h"
#include "config/cnf.h"
#include "prepare/sink_console.h"

namespace rz {
namespace {

constexpr size_t kLabelLen = 11;  // what INIT's question takes
constexpr size_t kNameLen = 80;   // what the file name question takes
// Sectors count from 0, so the highest is one below the number on a track.
constexpr int kMaxSector = kSectorsPerTrack - 1;

bool lower_eq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Text that goes to a question as one answer line, unchanged by the
// dialogue: printable 7-bit characters, not beginning with a blank.
std::string answerable(const std::string& what, const std::string& text, size_t max) {
  // A line end inside the text would finish the answer early and leave the rest to answer the next
  // question. Bytes are taken as unsigned, so those above 0x7E are refused too.
  for (unsigned char c : text)
    if (c < 0x20 || c > 0x7E) return what + ": only printable ASCII characters";
  if (!text.empty() && text[0] == ' ') return what + " \"" + text + "\" begins with a blank";
  if (text.size() > max) return what + " \"" + text + "\": at most " + std::to_string(max) + " characters";
  return {};
}

// The menu lists the definitions in cnflist order: by name first (exact,
// then in any case), then by number.
const drvdef* find_type(const State& st, const std::string& want, int* menu) {
  // The exact pass covers the whole list before case is ignored: with "Two" and "TWO" both
  // defined, "TWO" finds its own entry even when it comes second.
  for (int pass = 0; pass < 2; ++pass) {
    int n = 0;
    for (const drvdef* d = st.cnflist; d; d = d->next) {
      ++n;
      if (pass == 0 ? want == d->dname : lower_eq(want, d->dname)) {
        *menu = n;
        return d;
      }
    }
  }
  // A number is tried only when no name matches, so a type named "2" wins over the second entry.
  // The whole text must be a number, and 0 finds nothing as the count starts at 1.
  int number = 0;
  auto [end, ec] = std::from_chars(want.data(), want.data() + want.size(), number);
  if (ec != std::errc() || end != want.data() + want.size()) return nullptr;
  int n = 0;
  for (const drvdef* d = st.cnflist; d; d = d->next)
    if (++n == number) {
      *menu = n;
      return d;
    }
  return nullptr;
}

// The whole text must be one number that fits an int: an empty text, "12x" and an overflow are
// refused.
bool number(std::string_view s, int* v) {
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
  return ec == std::errc() && end == s.data() + s.size();
}

// C:H:S inside the type and outside its alternate area: the sector
// BADSECTOR would list.
std::string bad_step(const drvdef& d, const std::string& word, std::string* command) {
  const std::string why = "--bad " + word + ": ";
  // Without a first colon b is npos as well, so one test below covers either missing colon. A
  // third colon ends up in the sector part, which number() refuses.
  size_t a = word.find(':'), b = a == std::string::npos ? a : word.find(':', a + 1);
  int c = 0, h = 0, s = 0;
  if (b == std::string::npos || !number(std::string_view(word).substr(0, a), &c) ||
      !number(std::string_view(word).substr(a + 1, b - a - 1), &h) || !number(std::string_view(word).substr(b + 1), &s))
    return why + "not CYLINDER:HEAD:SECTOR";
  if (c > d.maxcyl) return why + "cylinder " + std::to_string(c) + " is beyond " + std::to_string(d.maxcyl);
  if (h > d.maxhead) return why + "head " + std::to_string(h) + " is beyond " + std::to_string(d.maxhead);
  if (s > kMaxSector) return why + "sector " + std::to_string(s) + " is beyond " + std::to_string(kMaxSector);
  // Compares the track number, cylinder times heads plus head. With 4 heads and 8 alternate
  // tracks, 1:3 is track 7 and refused, while 2:0 is track 8 and accepted. The 64-bit product
  // cannot overflow.
  if (int64_t(c) * (d.maxhead + 1) + h < d.alttrks)
    return why + "in the alternate area (the first " + std::to_string(d.alttrks) + " tracks), which cannot be listed";
  *command = "BADSECTOR " + std::to_string(c) + " " + std::to_string(h) + " " + std::to_string(s);
  return {};
}

std::vector<PlanUnit> units_of(const drvdef& d) {
  std::vector<PlanUnit> units(size_t(d.maxlun + 1));
  // The list runs from the highest unit down: with maxlun 1 its first entry is unit 1 and its
  // second unit 0. A longer list is cut off at unit 0; a shorter one leaves the lowest units at
  // their defaults.
  int i = d.maxlun;
  for (const ludef* l = d.lulist; l && i >= 0; l = l->next, --i) {
    PlanUnit& u = units[size_t(i)];
    u.first_cyl = l->scyl;
    u.first_block = (l->scyl * (d.maxhead + 1) + l->shead) * kSectorsPerTrack;
    u.blocks = l->nblks;
    u.tracks = l->ntrks;
  }
  return units;
}

std::string steps_of(const PrepareOptions& o, const drvdef& d, Plan* p) {
  if (o.skew) p->steps.push_back({"SKEW " + std::to_string(o.skew)});
  p->steps.push_back({"CLEARAST"});
  p->steps.push_back({"FORMAT ALL"});
  // Marked as a check so that the controller errors of bad sectors it finds do not fail the step.
  if (o.check == CheckKind::read) p->steps.push_back({"RDCHK ALL", StepKind::check});
  if (o.check == CheckKind::write) p->steps.push_back({"WRTCHK ALL", StepKind::check});
  for (const std::string& word : o.bad) {
    std::string command;
    if (std::string e = bad_step(d, word, &command); !e.empty()) return e;
    p->steps.push_back({command});
  }
  if (o.init) p->steps.push_back({"INIT ALL"});
  p->steps.push_back({"EXIT", StepKind::exit});
  return {};
}

std::string labels_of(const PrepareOptions& o, Plan* p) {
  if (o.labels.size() > p->units.size())
    return std::to_string(o.labels.size()) + " labels for " + std::to_string(p->units.size()) + " logical units of " +
           p->type;
  for (const std::string& l : o.labels)
    if (std::string e = answerable("--label", l, kLabelLen); !e.empty()) return e;
  // The labels are checked even when INIT is not run, but then none go into the plan.
  if (!o.init) return {};
  p->labels = o.labels;
  // Units without a label get an empty one, so INIT's question has an answer for each: one label
  // for three units adds two empty answers. NO_NAME is only put in the unit's entry, not typed.
  p->labels.resize(p->units.size());
  for (size_t i = 0; i < p->units.size(); ++i) p->units[i].label = p->labels[i].empty() ? "NO_NAME" : p->labels[i];
  return {};
}

} // namespace

std::string make_plan(const PrepareOptions& o, std::string_view cnf_text, Plan* p) {
  if (std::string e = answerable("--config", o.config, kNameLen); !e.empty()) return e;
  // The session's own reader, on a state of its own: what it would refuse
  // at set-up is refused here, before anything is touched.
  SinkConsole con;
  State st;
  st.con = &con;
  try {
    rdcnftext(st, cnf_text, o.config.c_str());
  } catch (const ProgramEnd&) {
    // The reader ends by throwing, and what it wrote to the sink console is the reason returned.
    return con.said();
  }
  const drvdef* d = find_type(st, o.type, &p->menu);
  if (!d) return "--type " + o.type + ": no such drive type in " + o.config;
  // Takes the name as the file spells it, since the console later compares it exactly: a type
  // given as "two" or by number becomes "TWO". d points into st, so the plan keeps a copy.
  p->type = d->dname;
  p->geometry = {d->maxcyl + 1, d->maxhead + 1};
  if (std::string e = check_geometry(p->geometry); !e.empty()) return "drive type " + p->type + ": " + e;
  p->units = units_of(*d);
  if (std::string e = labels_of(o, p); !e.empty()) return e;
  return steps_of(o, *d, p);
}

} // namespace rz
