#include "tools/disk_tool.h"

#include <CLI/CLI.hpp>

#include "emu/disk_defs.h"
#include "platform/file_io.h"
#include "emu/keep_file.h"
#include "tools/adopt.h"
#include "tools/disk_import.h"
#include "tools/disk_map.h"
#include "tools/tool_fail.h"
#include "tools/unit_io.h"
#include "tools/unit_pc.h"
#include "tools/pc_export.h"
#include "tools/show_json.h"

namespace rz {
namespace {

constexpr const char* kUsage =
    "usage: rivuzaz-disk create IMAGE --cylinders N --heads N [--removable]\n"
    "       rivuzaz-disk defect IMAGE CYL HEAD SECTOR|all KIND\n"
    "       rivuzaz-disk fault IMAGE none|not-ready|write-fault|seek-error|restore-error|hang\n"
    "       rivuzaz-disk show IMAGE [--json]\n"
    "       rivuzaz-disk map IMAGE OUT.png [--cylinders A-B] [--heads A-B] [--force]\n"
    "       rivuzaz-disk export IMAGE --unit N OUT [--pc [--vhd[=fixed|dynamic]]] [--force]\n"
    "       rivuzaz-disk export IMAGE --disk OUT [--vhd[=fixed|dynamic]] [--force]\n"
    "       rivuzaz-disk import IMAGE --unit N VOLUME\n"
    "       rivuzaz-disk import IMAGE --disk PCDISK\n"
    "       rivuzaz-disk adopt IMAGE --cylinders N --heads N [--interleave K] [--removable]\n"
    "       rivuzaz-disk -h|--help | -V|--version\n";
constexpr const char* kDetails =
    "\n"
    "Makes and inspects the disk images of rivuzaz's emulated controller.\n"
    "  create   a new unformatted disk: IMAGE, IMAGE.json (its description)\n"
    "           and IMAGE.trk (its tracks' formats); heads 2 to 16,\n"
    "           cylinders 1 to 1024\n"
    "  defect   a media defect of one sector (0 to 16) or a whole track;\n"
    "           KIND one of uncorrectable, correctable, no-id, no-dam, abort,\n"
    "           write-fault, intermittent:P (every P-th read fails, P 1 to\n"
    "           255), partial:K (the first format of a track stops after K\n"
    "           IDs, the first write of a sector after K bytes), several\n"
    "           joined with +, or none to remove it\n"
    "  fault    a fault of the whole drive, or none\n"
    "  show     geometry, defects, faults, formats and block 0's table,\n"
    "           and the lines for mtools, QEMU, Bochs, DOSBox, chdman and\n"
    "           drive emulators per exported form; --json: the same as one\n"
    "           JSON document, with each unit's volume label and FAT geometry\n"
    "  map      a PNG picture of the disk, a cell a sector, with its legend:\n"
    "           formats, alternates, defects, flagged IDs, listed sectors,\n"
    "           units, and a list of the sectors of interest; --cylinders\n"
    "           A-B, --heads A-B: only those (N: only N), drawn larger;\n"
    "           --force replaces OUT.png\n"
    "  export   --unit N: logical unit N as a volume file OUT, read as the\n"
    "           companion driver reads it: each sector listed in block 0's\n"
    "           table from its alternate; with --pc as a PC disk of one\n"
    "           partition, on the fewest tracks that hold it; --disk: the\n"
    "           whole disk as a\n"
    "           standard PC disk, listed sectors from their alternates, the\n"
    "           units as partitions (unit 0 primary, the others logical\n"
    "           drives); --vhd: as a fixed VHD, --vhd=dynamic: as a dynamic\n"
    "           VHD; --force replaces OUT\n"
    "  import   --unit N: a volume file of exactly the unit's size into\n"
    "           logical unit N, listed sectors into their alternates;\n"
    "           --disk: a PC disk that export --disk made (raw or VHD, maybe\n"
    "           changed since) back into every unit, each unit's boot record\n"
    "           kept; refused, changing nothing, when its partitions are not\n"
    "           the image's units\n"
    "  adopt    a description and track formats for a raw image of N x H x\n"
    "           17 sectors of 512 bytes made elsewhere, which stays as it is:\n"
    "           every track formatted with interleave K (1 to 16, default 1),\n"
    "           the IDs of the sectors listed in block 0's table flagged bad\n"
    "           (a PC disk or a VHD is refused: import --disk takes it)\n"
    "  -h, --help     this text (also after a command)\n"
    "  -V, --version  the version\n";

int number(const std::string& text, const char* what) {
  size_t used = 0;
  int v = -1;
  try {
    v = std::stoi(text, &used, 10);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || v < 0) throw Usage{std::string(what) + " must be a number, not \"" + text + "\""};
  return v;
}

// A logical unit number as block 0's record can hold one.
int unit_number(int n) {
  if (n < 0 || n > 7) throw Usage{"--unit must be 0 to 7"};
  return n;
}

std::unique_ptr<DiskImage> open_image(const std::string& path, DiskImage::Access a) {
  std::string error;
  auto img = DiskImage::open(path, a, posix_io(), &error);
  if (!img) throw Failure{error};
  return img;
}

void save(DiskImage& img, const DiskSpec& spec) {
  if (std::string e = img.save_spec(spec); !e.empty()) throw Failure{e};
}

void do_create(const std::string& path, int cyls, int heads, bool removable, std::ostream& out) {
  Geometry g{cyls, heads};
  if (std::string bad = check_geometry(g); !bad.empty()) throw Usage{bad};
  std::string error;
  if (!DiskImage::create(path, g, removable, posix_io(), &error)) throw Failure{error};
  out << path + ": " + std::to_string(cyls) + " cylinders, " + std::to_string(heads) + " heads, unformatted\n";
}

void do_defect(const std::string& path, const std::vector<std::string>& a, std::ostream& out) {
  uint16_t param = 0;
  auto kind = parse_defect(a[3], &param);
  if (!kind) throw Usage{"unknown defect kind \"" + a[3] + "\""};
  const int cyl = number(a[0], "CYL"), head = number(a[1], "HEAD");
  const int sec = a[2] == "all" ? kAllSectors : number(a[2], "SECTOR");
  if (sec != kAllSectors && sec >= kSectorsPerTrack) throw Usage{"SECTOR must be 0 to 16 or all"};
  auto img = open_image(path, DiskImage::Access::read_write);
  const Geometry& g = img->geometry();
  if (cyl >= g.cylinders) throw Usage{"CYL must be 0 to " + std::to_string(g.cylinders - 1) + " on this disk"};
  if (head >= g.heads) throw Usage{"HEAD must be 0 to " + std::to_string(g.heads - 1) + " on this disk"};
  const Defect d{cyl, head, sec, *kind, 0, param};
  if (std::string bad = check_defect(d); !bad.empty()) throw Usage{bad};
  DiskSpec spec = img->spec();
  set_defect(spec, d);
  save(*img, spec);
  out << path + ": cylinder " + a[0] + " head " + a[1] + (sec == kAllSectors ? " all sectors" : " sector " + a[2]) +
          ": " + defect_name(*kind, param) + "\n";
}

void do_fault(const std::string& path, const std::string& name, std::ostream& out) {
  auto fault = parse_fault(name);
  if (!fault) throw Usage{"unknown fault \"" + name + "\""};
  auto img = open_image(path, DiskImage::Access::read_write);
  DiskSpec spec = img->spec();
  spec.fault = *fault;
  save(*img, spec);
  out << path + ": fault " + name + "\n";
}

void do_show(const std::string& path, bool json, std::ostream& out) {
  auto img = open_image(path, DiskImage::Access::read_only);
  // What is shown is the disk as the next session puts it back.
  if (std::string kept = keep_pending(posix_io(), *img); !kept.empty()) throw Failure{kept};
  uint8_t block0[kSectorSize];
  if (int err = img->read_sector(0, 0, 0, block0)) throw Failure{io_error(path, "cannot read", err)};
  if (json) describe_image_json(*img, block0, out);
  else describe_image(*img, block0, out);
}

} // namespace

int disk_tool(int argc, char** argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"rivuzaz-disk"};
  app.set_help_flag();
  bool help = false, version = false, removable = false, force = false, json = false;
  std::string image, fault, file;
  int cyls = -1, heads = -1, unit = -1, interleave = 1;
  std::vector<std::string> where;
  app.add_flag("-h,--help", help);
  app.add_flag("-V,--version", version);
  auto* create = app.add_subcommand("create");
  create->add_option("IMAGE", image)->required();
  create->add_option("--cylinders", cyls)->required();
  create->add_option("--heads", heads)->required();
  create->add_flag("--removable", removable);
  auto* defect = app.add_subcommand("defect");
  defect->add_option("IMAGE", image)->required();
  defect->add_option("WHERE", where)->expected(4)->required();
  auto* faultc = app.add_subcommand("fault");
  faultc->add_option("IMAGE", image)->required();
  faultc->add_option("FAULT", fault)->required();
  auto* show = app.add_subcommand("show");
  show->add_option("IMAGE", image)->required();
  show->add_flag("--json", json);
  MapArgs map_args;
  auto* mapc = app.add_subcommand("map");
  mapc->add_option("IMAGE", map_args.image)->required();
  mapc->add_option("OUT", map_args.png)->required();
  mapc->add_option("--cylinders", map_args.cylinders);
  mapc->add_option("--heads", map_args.heads);
  mapc->add_flag("--force", map_args.replace);
  // export writes the disk out in the way its option names: --unit N
  // OUT that unit's volume, --disk OUT the whole disk.
  PcExport pc;
  auto* exportc = app.add_subcommand("export");
  exportc->add_option("IMAGE", image)->required();
  auto* export_out = exportc->add_option("OUT", file);
  auto* export_unit_opt = exportc->add_option("--unit", unit);
  auto* export_disk_opt = exportc->add_option("--disk", pc.out);
  std::string vhd_form;
  auto* vhd_opt = exportc->add_flag("--vhd{fixed}", vhd_form);
  exportc->add_flag("--force", force);
  bool as_pc = false;
  exportc->add_flag("--pc", as_pc);
  auto* importc = app.add_subcommand("import");
  importc->add_option("IMAGE", image)->required();
  auto* import_volume = importc->add_option("VOLUME", file);
  auto* import_unit_opt = importc->add_option("--unit", unit);
  std::string pc_disk;
  auto* import_disk_opt = importc->add_option("--disk", pc_disk);
  auto* adopt = app.add_subcommand("adopt");
  adopt->add_option("IMAGE", image)->required();
  adopt->add_option("--cylinders", cyls)->required();
  adopt->add_option("--heads", heads)->required();
  adopt->add_option("--interleave", interleave);
  adopt->add_flag("--removable", removable);
  for (auto* sub : {create, defect, faultc, show, mapc, exportc, importc, adopt}) sub->set_help_flag("-h,--help");

  auto usage = [&](const std::string& why) {
    err << "rivuzaz-disk: " + why + "\n" + kUsage + "(rivuzaz-disk --help tells more)\n";
    return 2;
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << kUsage << kDetails;
    return 0;
  } catch (const CLI::ParseError& e) {
    return usage(e.what());
  }
  if (help) {
    out << kUsage << kDetails;
    return 0;
  }
  if (version) {
    out << "rivuzaz-disk " RIVUZAZ_VERSION "\n";
    return 0;
  }
  try {
    pc.vhd = vhd_opt->count() > 0;
    pc.dynamic = vhd_form == "dynamic";
    if (pc.vhd && vhd_form != "fixed" && vhd_form != "dynamic")
      throw Usage{"--vhd takes fixed or dynamic, not \"" + vhd_form + "\""};
    if (*create) do_create(image, cyls, heads, removable, out);
    else if (*defect) do_defect(image, where, out);
    else if (*faultc) do_fault(image, fault, out);
    else if (*show) do_show(image, json, out);
    else if (*mapc) map_image(posix_io(), map_args, out);
    else if (*exportc && *export_unit_opt && !*export_disk_opt && (as_pc || !pc.vhd)) {
      if (!*export_out) throw Usage{"export --unit N needs OUT"};
      pc.image = image;
      pc.out = file;
      pc.replace = force;
      if (as_pc) export_unit_pc(posix_io(), pc, unit_number(unit), out);
      else export_unit(posix_io(), image, unit_number(unit), file, force, out);
    } else if (*exportc && *export_disk_opt && !*export_unit_opt && !*export_out && !as_pc) {
      pc.image = image;
      pc.replace = force;
      std::string report;
      if (std::string e = export_pc_disk(pc, posix_io(), &report); !e.empty()) throw Failure{e};
      out << report;
    } else if (*exportc)
      throw Usage{"export needs --unit N OUT, or --disk OUT [--vhd]"};
    else if (*importc && *import_disk_opt) {
      if (*import_unit_opt || *import_volume) throw Usage{"import --disk PCDISK takes no --unit or VOLUME"};
      import_pc_disk(posix_io(), image, pc_disk, out);
    } else if (*importc) {
      if (!*import_unit_opt) throw Usage{"--unit is required"};
      if (!*import_volume) throw Usage{"VOLUME is required"};
      import_unit(posix_io(), image, unit_number(unit), file, out);
    }
    else if (*adopt)
      adopt_image(posix_io(), {image, {cyls, heads}, interleave, removable}, out);
    else return usage("no command given");
  } catch (const Usage& u) {
    return usage(u.why);
  } catch (const Failure& f) {
    err << "rivuzaz-disk: " + f.why + "\n";
    return 1;
  }
  return 0;
}

} // namespace rz
