// show's section of the lines to paste into other tools.
#include "tools/export_lines.h"

namespace rz {
namespace {

std::string n(int64_t v) { return std::to_string(v); }

// The count of formatted tracks is tested first, so that a disk with none is not described as one
// whose tracks follow no single step.
std::string interleave_text(const MeasuredInterleave& m) {
  if (m.formatted == 0) return "no track formatted";
  if (m.interleave == 0) return "no track formatted in a single step";
  std::string s = "interleave " + n(m.interleave);
  // The track counts appear only when some formatted track differs: 600 tracks of 615 give " (on
  // 600 of the 615 formatted tracks)".
  if (m.tracks != m.formatted) s += " (on " + n(m.tracks) + " of the " + n(m.formatted) + " formatted tracks)";
  return s;
}

std::string listed_text(const std::vector<AstEntry>& listed) {
  if (listed.empty()) return "no bad sectors listed";
  std::string s = "bad sectors (C/H/S):";
  for (const AstEntry& e : listed) s += " " + n(e.cyl) + "/" + n(e.head) + "/" + n(e.sec);
  return s;
}

// A negative unit marks a form that holds several volumes, so only then does each mtools line name
// its logical unit. Emulators with an empty line are left out; chdman is printed unconditionally.
std::string form_text(const ExportForm& f) {
  std::string t;
  for (const MtoolsLine& m : f.mtools)
    t += "    mtools" + (f.unit < 0 ? ", logical unit " + n(m.unit) : std::string()) + ": " + m.line + "\n";
  if (!f.qemu.empty()) t += "    QEMU: " + f.qemu + "\n";
  if (!f.bochs.empty()) t += "    Bochs: " + f.bochs + "\n";
  if (!f.dosbox.empty()) t += "    DOSBox: " + f.dosbox + "\n";
  t += "    chdman: " + f.chdman + "\n";
  return t;
}

std::string geometry(const ExportForm& f) {
  return n(f.cylinders) + " cylinders, " + n(f.heads) + (f.heads == 1 ? " head" : " heads") + ", 17 sectors";
}

} // namespace

std::string export_lines_text(const ExportLines& x) {
  std::string t = "other tools (an export's file name stands for its OUT; name yours so, or change the lines):\n";
  t += "  " + x.image.file + " as it is, " + geometry(x.image) + ":\n" + form_text(x.image);
  t += "    drive emulator: " + interleave_text(x.interleave) + "; " + listed_text(x.listed) + "\n";
  // With neither a disk form nor a refusal the text ends here, and the units and refused lists are
  // not looked at.
  if (!x.disk && !x.disk_refused) return t + "  exports: none, block 0 holds no valid table record\n";
  if (x.disk)
    t += "  export --disk as " + x.disk->file + ", " + geometry(*x.disk) + ": " + x.disk->command + "\n" +
         form_text(*x.disk);
  else
    t += "  export --disk: none, a track it reads is not formatted\n";
  // In unit order, the units export would refuse among the others.
  auto refused = x.refused.begin();
  // Merges the refused units into the list below. The iterator is captured by reference and only
  // moves forward, so each refusal is printed once; both lists must be in ascending order. With
  // unit 1 exportable and 0 refused, the line for 0 comes out before that of 1.
  auto refuse_before = [&](int unit) {
    for (; refused != x.refused.end() && *refused < unit; ++refused)
      t += "  export --unit " + n(*refused) + ": none, a track it reads is not formatted\n";
  };
  for (const ExportForm& u : x.units) {
    refuse_before(u.unit);
    t += "  export --unit " + n(u.unit) + " --pc as " + u.file + ", " + geometry(u) + ": " + u.command + "\n" +
         form_text(u);
  }
  // Prints the refused units numbered above the last exportable one, or all of them when x.units
  // is empty.
  refuse_before(INT32_MAX);
  return t;
}

} // namespace rz
