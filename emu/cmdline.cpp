// The program's command line: which images sit in the drives, where the
// controller answers, and how the dialogue meets a script. The dialogue's
// questions themselves take no options.
#include <cstdio>
#include <map>

#include <CLI/CLI.hpp>

#include "emu/machine.h"
#include "platform/parse_util.h"
#include "platform/sample_config.h"
#include "platform/stdout_write.h"

namespace rz {
namespace {

// Printed whole by --help and added after the reason of every command line error. CLI11's
// generated help is switched off, so an option added to the parser appears to the user only when
// it is also written in here.
constexpr const char* kUsage =
    "usage: rivuzaz [--disk0 IMAGE[,IMAGE...]] [--disk1 IMAGE[,IMAGE...]] [--base HEX]\n"
    "               [--real-timing] [--disk-time]\n"
    "               [--echo] [--strict] [--progress=counter|lines]\n"
    "       rivuzaz prepare IMAGE --type NAME|NUMBER [--config FILE] [--skew N]\n"
    "               [--check none|read|write] [--init] [--label NAME]...\n"
    "               [--bad C:H:S]... [--export OUT [--vhd]] [--json]\n"
    "       rivuzaz -h|--help | -V|--version\n"
    "\n"
    "Prepares MFM hard disks behind an emulated task-file controller.\n"
    "  --disk0 IMAGE[,IMAGE...]  cartridges of unit 0, the first in the drive;\n"
    "                            - is an empty drive (default: rivuzaz0.img,\n"
    "                            made as an unformatted 615 x 4 disk if missing)\n"
    "  --disk1 IMAGE[,IMAGE...]  cartridges of unit 1 (default: no drive)\n"
    "  --base HEX                port base of the controller, a multiple of 10\n"
    "                            (default 300)\n"
    "  --real-timing             the drive busy as long as a real one would be,\n"
    "                            counted in status reads of 50 us each\n"
    "  --disk-time               at the end, the time the real drive would have\n"
    "                            spent on the session's work\n"
    "  --echo                    write each answer read after its prompt\n"
    "  --strict                  stop, with status 4, at the first question a\n"
    "                            script cannot plan for (a retry, another\n"
    "                            cartridge, going on after a failed restore)\n"
    "                            or the first error message\n"
    "  --progress=counter|lines  lines: progress of FORMAT, RDCHK and WRTCHK as\n"
    "                            whole lines when standard output is no\n"
    "                            terminal (default: counter)\n"
    "  prepare IMAGE             the whole preparation without questions: makes\n"
    "                            IMAGE when missing, then set-up, CLEARAST,\n"
    "                            FORMAT ALL, the check, BADSECTOR, INIT ALL, EXIT\n"
    "    --type NAME|NUMBER      the drive type, by name or menu number\n"
    "    --config FILE           the drive types (default RIVUZAZ.CNF)\n"
    "    --skew N                the interleave, 1 to 16 (default 7)\n"
    "    --check none|read|write RDCHK ALL, WRTCHK ALL or no check (default read)\n"
    "    --init                  INIT ALL: a FAT12 volume on every logical unit\n"
    "    --label NAME            the volume name of the next unit (with --init)\n"
    "    --bad C:H:S             a sector to list as bad (BADSECTOR C H S)\n"
    "    --export OUT [--vhd]    then the whole disk as a PC disk (with --init)\n"
    "    --json                  the summary as JSON on standard output\n"
    "  -h, --help                show this text\n"
    "  -V, --version             show the version\n"
    "Images are made with rivuzaz-disk create.\n";

// The set-up question that takes the configuration file, and where the
// sample is: the installed one by its path, else where an install puts it.
std::string config_note() {
  // An empty path selects the wording with the install prefix, whose file name is a macro joined
  // to the text at compile time.
  std::string sample = installed_sample_config();
  std::string where = sample.empty() ? "An install puts the sample configuration at\nPREFIX/" RIVUZAZ_SAMPLE_IN_PREFIX ".\n"
                                     : "The sample configuration is " + sample + ".\n";
  return "Set-up reads the drive types from the file it asks for, RIVUZAZ.CNF in\n"
         "the current folder unless another name or a path is given.\n" + where;
}

// The prepare command's words. The check's words are CLI11's own choice
// list; what the other words mean is checked against the drive type.
CLI::App* add_prepare(CLI::App& app, PrepareOptions& p) {
  // The options are bound to the fields of p by reference and filled only when the caller parses,
  // so p has to live until then. The returned pointer belongs to app.
  CLI::App* c = app.add_subcommand("prepare");
  c->set_help_flag();
  c->add_option("IMAGE", p.image)->required();
  c->add_option("--type", p.type)->required();
  c->add_option("--config", p.config);
  // The range is checked while parsing: 17 is a parse error and never reaches the format.
  c->add_option("--skew", p.skew)->check(CLI::Range(1, 16));
  const std::map<std::string, CheckKind> checks{
      {"none", CheckKind::none}, {"read", CheckKind::read}, {"write", CheckKind::write}};
  // The word is turned into its CheckKind before it is stored, so "write" arrives as
  // CheckKind::write.
  c->add_option("--check", p.check)->transform(CLI::CheckedTransformer(checks));
  // The pointer is kept because --label and --export are refused without --init.
  CLI::Option* init = c->add_flag("--init", p.init);
  c->add_option("--label", p.labels)->needs(init);
  c->add_option("--bad", p.bad);
  CLI::Option* out = c->add_option("--export", p.export_out)->needs(init);
  // The needs form a chain: --vhd asks for --export, which asks for --init, so --vhd alone is a
  // parse error.
  c->add_flag("--vhd", p.vhd)->needs(out);
  c->add_flag("--json", p.json);
  return c;
}

} // namespace

// Fills opt and returns -1 when the program should go on, 0 when the help or version text is in
// *out, and 2 when *err holds a reason and the usage. It prints nothing itself. After a 2, opt may
// be partly filled.
int parse_command_line(int argc, char** argv, MachineOptions& opt, std::string* out, std::string* err) {
  CLI::App app{"rivuzaz"};
  // CLI11's built-in help flag has to go first, since the program's own -h,--help below would
  // clash with its names.
  app.set_help_flag();
  bool help = false, version = false;
  // These three are taken as text and converted after the parse, so that a bad value gets a
  // message of its own.
  std::string disk0, disk1, base;
  app.add_flag("-h,--help", help);
  app.add_flag("-V,--version", version);
  app.add_option("--disk0", disk0);
  app.add_option("--disk1", disk1);
  app.add_option("--base", base);
  app.add_flag("--real-timing", opt.real_timing);
  app.add_flag("--disk-time", opt.disk_time);
  std::string progress = "counter";
  app.add_flag("--echo", opt.echo);
  app.add_flag("--strict", opt.strict);
  app.add_option("--progress", progress)->check(CLI::IsMember({"counter", "lines"}));
  // The empty group keeps the option out of CLI11's help listing, and the usage text does not name
  // it either.
  app.add_option("--ack-log", opt.ack_log)->group("");
  PrepareOptions prep;
  CLI::App* prepare = add_prepare(app, prep);
  // Returning 2 from here lets each check report and leave in one return statement.
  auto bad = [&](const std::string& why) {
    *err += "rivuzaz: " + why + "\n" + kUsage;
    return 2;
  };
  // CLI11 reports unknown options, missing required ones and failed checks by throwing; all end as
  // status 2.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return bad(e.what());
  }
  // Help and version are plain flags, looked at only after the whole line has parsed, so -h beside
  // an unknown option still gives status 2. With both given, help wins.
  if (help) {
    *out += kUsage + config_note();
    return 0;
  }
  if (version) {
    *out += "rivuzaz " RIVUZAZ_VERSION "\n";
    return 0;
  }
  std::string why;
  if (*prepare) {
    // Refused here because the --disk0 handling below would otherwise work on the image list that
    // prepare sets.
    if (app.count("--disk0") || app.count("--disk1")) return bad("prepare names its image itself; no --disk0 or --disk1");
    // The name does not pass through split_images, so a comma in it separates nothing.
    opt.disk0 = {prep.image};
    opt.prepare = prep;
  }
  // The count tells a given option from an absent one; without --disk0, --disk1 or --base the
  // value already in opt stays.
  if (app.count("--disk0") && !split_images(disk0, &opt.disk0, &why)) return bad("--disk0: " + why);
  if (app.count("--disk1") && !split_images(disk1, &opt.disk1, &why)) return bad("--disk1: " + why);
  if (app.count("--base") && !parse_base(base, &opt.base))
    return bad("--base: " + base + " is not a hexadecimal multiple of 10 from 0 to fff0");
  // The parser let through only the two words, so anything but "lines" is "counter".
  opt.progress_lines = progress == "lines";
  return -1;
}

// Runs the parser above and writes its texts to the real streams, standard output first, so that a
// failure there can still be told on standard error.
int parse_command_line(int argc, char** argv, MachineOptions& opt) {
  std::string out, err;
  int status = parse_command_line(argc, argv, opt, &out, &err);
  // The usage or the version that cannot be written is a failure.
  if (int e = write_stdout(out)) {
    err += stdout_error("rivuzaz", e);
    // A failed write turns 0 or -1 into 1, while a status of 2 from a bad command line is kept.
    if (status <= 0) status = 1;
  }
  std::fputs(err.c_str(), stderr);
  return status;
}

} // namespace rz
