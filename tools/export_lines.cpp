/*
 * Builds the command lines in two steps. export_input reads the geometry, the interleave and, when
 * block 0 decodes, the units off the image; export_lines then works from that input alone and
 * never touches the image. For each export, disk_form or unit_form computes the layout anew, sets
 * the file name, cylinders and heads, and only then calls pc_lines, which reads those fields.
 * Without a valid record there are no units, and only the image's own lines come out.
 */
#include "tools/export_lines.h"

#include <cctype>
#include <map>

#include "tools/pc_disk.h"
#include "tools/unit_pc.h"

namespace rz {
namespace {

std::string n(int64_t v) { return std::to_string(v); }

std::string chd_name(const std::string& file) { return image_stem(file) + ".chd"; }

// QEMU's option syntax doubles a comma inside a value.
std::string qemu_value(const std::string& s) {
  std::string t;
  for (char c : s) t += c == ',' ? ",," : std::string(1, c);
  return t;
}

// Block 17 gives 17 * 512 = 8704, so d.img becomes d.img@@8704. Name and offset are quoted
// together because mdir takes them as one argument.
MtoolsLine mtools(const std::string& file, int unit, int64_t block) {
  const int64_t offset = block * kSectorSize;
  return {unit, offset, "mdir -i " + shell_word(file + "@@" + n(offset)) + " ::"};
}

// The lines every PC disk gets. Past cylinder 1023 a BIOS that
// translates reads the CHS fields in the wrong places, so the geometry
// goes untranslated.
void pc_lines(ExportForm& f) {
  const std::string c = n(f.cylinders), h = n(f.heads);
  // An export can have more cylinders than its source: the 1024 x 8 disk in the tests grows to
  // 1026 and gets both untranslated options.
  const bool past = f.cylinders > kMaxCylinders;
  // Commas are doubled first and the whole word quoted after, since the shell strips its quotes
  // before QEMU splits the options.
  f.qemu = "-drive " + shell_word("file=" + qemu_value(f.file) + ",format=raw,if=none,id=d0") +
           " -device ide-hd,drive=d0,cyls=" + c + ",heads=" + h + ",secs=17" + (past ? ",bios-chs-trans=none" : "");
  // This line belongs in a Bochs configuration file and not in a shell, hence the double quotes in
  // place of shell_word.
  f.bochs = "ata0-master: type=disk, path=\"" + f.file + "\", mode=flat, cylinders=" + c + ", heads=" + h +
            ", spt=17" + (past ? ", translation=none" : "");
  f.chdman = "chdman createhd -i " + shell_word(f.file) + " -o " + shell_word(chd_name(f.file)) + " -chs " + c + "," +
             h + ",17";
}

ExportForm disk_form(const ExportInput& in) {
  const PcLayout l = lay_out_pc_disk(in.geometry, in.units);
  ExportForm f;
  f.file = image_stem(in.image) + "-pc.img";
  f.command = "rivuzaz-disk export " + shell_word(in.image) + " --disk " + shell_word(f.file);
  f.cylinders = l.cylinders;
  f.heads = l.heads;
  // Offsets come from the new layout, not from the image, as the export may move a unit: in the
  // tests unit 1 goes from block 1037 to 1105.
  for (const PcPartition& p : l.parts) f.mtools.push_back(mtools(f.file, p.unit, p.start));
  pc_lines(f);
  return f;
}

// As export_unit_pc lays it out: the master boot record's track, then
// the volume.
ExportForm unit_form(const ExportInput& in, int unit) {
  // One track more than the volume. The division leaves no remainder, as a volume is whole tracks
  // of 17 and its limit of 65535 is 3855 * 17. A unit of 1683 blocks has 99 tracks, so 100 are
  // needed: 10 x 10.
  const PcGeometry g = smallest_pc_geometry(1 + in.units[unit].blocks / kSectorsPerTrack);
  ExportForm f;
  f.unit = unit;
  f.file = image_stem(in.image) + "-unit" + n(unit) + "-pc.img";
  f.command = "rivuzaz-disk export " + shell_word(in.image) + " --unit " + n(unit) + " " + shell_word(f.file) + " --pc";
  f.cylinders = g.cylinders;
  f.heads = g.heads;
  // The volume starts at block 17 whichever unit this is; the number only labels the line.
  f.mtools.push_back(mtools(f.file, unit, kSectorsPerTrack));
  pc_lines(f);
  // Drive 2 is DOSBox's first hard disk; with no file system it is a
  // BIOS disk that the DOS booted in it partitions as it will.
  f.dosbox = "imgmount 2 " + shell_word(f.file) + " -size 512,17," + n(f.heads) + "," + n(f.cylinders) +
             " -t hdd -fs none";
  return f;
}

} // namespace

std::string shell_word(const std::string& s) {
  // An empty word must be quoted too, or the shell would drop the argument.
  bool plain = !s.empty();
  // The character is unsigned because isalnum is undefined for negative values, which bytes above
  // 127 can be in a plain char.
  for (unsigned char c : s)
    plain = plain && (std::isalnum(c) || std::string("-_./@:=,+%").find(char(c)) != std::string::npos);
  if (plain) return s;
  std::string q = "'";
  // A single quote cannot stand inside single quotes, so the quoting is closed, an escaped quote
  // added and the quoting opened again.
  for (char c : s) q += c == '\'' ? "'\\''" : std::string(1, c);
  return q + "'";
}

std::string image_stem(const std::string& image) {
  const std::string ext = ".img";
  // A name that is nothing but the extension is kept, alone or after a slash, so the stem never
  // ends up empty. The comparison heeds case: x.IMG stays whole.
  const bool has = image.size() > ext.size() && image.compare(image.size() - ext.size(), ext.size(), ext) == 0 &&
                   image[image.size() - ext.size() - 1] != '/';
  return has ? image.substr(0, image.size() - ext.size()) : image;
}

MeasuredInterleave measure_interleave(const std::vector<FormatRun>& runs) {
  std::map<int, int64_t> tracks; // interleave -> formatted tracks
  MeasuredInterleave m;
  for (const FormatRun& r : runs)
    if (r.formatted) {
      m.formatted += r.last - r.first + 1;
      // Interleave 0 means no single step. Such tracks count as formatted above but have no vote
      // here.
      if (r.interleave) tracks[r.interleave] += r.last - r.first + 1;
    }
  // The map runs in rising order and only a larger count replaces the choice, so a tie goes to the
  // smaller interleave.
  for (const auto& [k, count] : tracks)
    if (count > m.tracks) m = {k, count, m.formatted};
  return m;
}

ExportLines export_lines(const ExportInput& in) {
  ExportLines x;
  x.image.file = in.image;
  x.image.cylinders = in.geometry.cylinders;
  x.image.heads = in.geometry.heads;
  for (size_t u = 0; u < in.units.size(); ++u) x.image.mtools.push_back(mtools(in.image, int(u), in.units[u].first));
  x.image.chdman = "chdman createhd -i " + shell_word(in.image) + " -o " + shell_word(chd_name(in.image)) + " -chs " +
                   n(in.geometry.cylinders) + "," + n(in.geometry.heads) + ",17";
  x.interleave = in.interleave;
  x.listed = in.listed;
  if (in.units.empty()) return x;
  if (in.disk_reads) x.disk = disk_form(in);
  else x.disk_refused = true;
  for (size_t u = 0; u < in.units.size(); ++u) {
    // A unit without an entry in unit_reads counts as readable, so an input made by hand may leave
    // that list empty.
    if (u >= in.unit_reads.size() || in.unit_reads[u]) x.units.push_back(unit_form(in, int(u)));
    else x.refused.push_back(int(u));
  }
  return x;
}

ExportInput export_input(const DiskImage& img, const uint8_t* block0) {
  ExportInput in;
  in.image = img.path();
  in.geometry = img.geometry();
  in.interleave = measure_interleave(format_runs(img));
  DriverView view;
  std::string why;
  // The units stay empty on this return, which is how export_lines learns that there is nothing to
  // export.
  if (!img.track(0, 0).formatted || !DriverView::decode(img.geometry(), block0, &view, &why)) return in;
  const int heads = img.geometry().heads;
  auto formatted = [&](int64_t block) {
    // With 4 heads, block 1037 is on track 61, which is cylinder 15 head 1.
    const int64_t t = block / kSectorsPerTrack;
    return img.track(int(t / heads), int(t % heads)).formatted;
  };
  // A unit's export reads each block where the driver finds it; the whole
  // disk's reads every unit's own tracks and each listed sector's alternate.
  in.disk_reads = true;
  for (int u = 0; u < view.units(); ++u) {
    const UnitSpan s = view.unit(u);
    bool own = true, driver = true;
    for (int64_t b = s.first; b < s.first + s.blocks; ++b) {
      own = own && formatted(b);
      driver = driver && formatted(view.source(b));
    }
    in.units.push_back(s);
    in.unit_reads.push_back(driver);
    // One unreadable track in any unit rules out the whole-disk export, while the other units can
    // still be exported alone.
    in.disk_reads = in.disk_reads && own;
  }
  // The alternates can run past the first track: entry 16 has its alternate in block 17, so each
  // one's track is checked.
  for (size_t i = 0; i < view.record().entries.size(); ++i)
    in.disk_reads = in.disk_reads && formatted(int64_t(i + 1));
  in.listed = view.record().entries;
  return in;
}

} // namespace rz
