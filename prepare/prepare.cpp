/*
 * Turns the options of a prepare run into a prepared disk, or into an error message. The options
 * pass through checks that end in a plan and a ready image; then the machine is opened, the
 * session runs over it with its prompts answered from the plan, and the outcome becomes the
 * summary. The image is readied only after the other option checks pass, because that step may
 * create a file. The export reads the image only once the machine is closed.
 */
#include "prepare/prepare.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "commands/state.h"
#include "emu/controller.h"
#include "emu/disk_image.h"
#include "prepare/answers.h"
#include "prepare/noted_break.h"
#include "prepare/plan.h"
#include "prepare/progress.h"
#include "prepare/summary.h"
#include "shell/shell.h"
#include "tools/pc_export.h"

namespace rz {
namespace {

const std::string kWho = "rivuzaz: prepare: ";

// lstat does not follow a link, so a link whose target is gone still counts as present.
bool present(const std::string& path) {
  struct stat s{};
  return ::lstat(path.c_str(), &s) == 0;
}

// The configuration text, read as the set-up reads it: a plain file only.
std::string read_config(const std::string& name, std::string* text) {
  std::error_code ec;
  // The error_code form returns false rather than throwing, so a folder gets this message as well
  // as a missing name.
  if (!std::filesystem::is_regular_file(name, ec)) return "--config " + name + ": no such file";
  std::ifstream f(name, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  // An empty file sets the fail bit on s and not on f, so it passes as empty text; a failed open
  // is what f remembers.
  if (!f) return "--config " + name + ": cannot be read";
  *text = s.str();
  return {};
}

// An existing image must be of the type's geometry; a missing one is made.
std::string ready_image(const std::string& path, const Plan& p, bool* made) {
  std::string error;
  if (!present(path)) {
    if (!DiskImage::create(path, p.geometry, false, posix_io(), &error)) return error;
    *made = true;
    return {};
  }
  auto img = DiskImage::open(path, DiskImage::Access::read_only, posix_io(), &error);
  if (!img) return error;
  const Geometry& g = img->geometry();
  if (g == p.geometry) return {};
  return path + ": " + std::to_string(g.cylinders) + " cylinders, " + std::to_string(g.heads) + " heads; " + p.type +
         " needs " + std::to_string(p.geometry.cylinders) + " x " + std::to_string(p.geometry.heads);
}

std::string refuse_export(const PrepareOptions& o) {
  if (o.export_out.empty()) return {};
  std::error_code ec;
  if (present(o.export_out)) return "--export " + o.export_out + ": already there (nothing is replaced)";
  // Two names for one image that has not been made yet pass the check above, so the resolved paths
  // are compared too.
  if (std::filesystem::weakly_canonical(o.export_out, ec) == std::filesystem::weakly_canonical(o.image, ec))
    return "--export " + o.export_out + ": the image itself";
  return {};
}

// The real session over the machine, answered by the plan.
struct Outcome {
  int status = 0;
  StepFailure failure;
  std::string late;
  std::vector<astent> listed;
  int64_t drive_ns = 0;
  std::string note;
};

// The console, break and progress objects live only in this call and st points at them, so what
// the caller needs is copied into the Outcome before returning.
Outcome run_session(const PrepareOptions& o, const Plan& plan, Machine& m, PrepareSeams& seams) {
  NotedBreak brk(*seams.brk);
  State st;
  std::unique_ptr<Progress> progress;
  auto drive_ns = [&m] { return m.controller() ? m.controller()->drive_time_ns() : int64_t(0); };
  if (seams.progress) progress = std::make_unique<Progress>(plan, drive_ns, seams.progress);
  AnswerConsole con(plan, o.config, st, brk, progress.get());
  st.con = &con;
  st.clock = seams.clock;
  st.brk = &brk;
  st.bus = &m.bus();
  st.keep = m.keep_store();
  st.change_cartridge = [&m](uint8_t unit) { m.change_cartridge(unit); };
  st.disk_shape = [&m](uint8_t unit, DiskShape* d) { return m.disk_in(unit, &d->name, &d->cylinders, &d->heads); };

  Outcome r;
  r.status = run(st);
  con.finish(r.status);
  if (progress) progress->done();
  if (con.failed()) r.failure = con.failure();
  r.late = failing_messages(StepKind::exit, con.late());
  // The count is capped at the table's size so that the copy cannot run past its end.
  r.listed.assign(st.astab.begin(), st.astab.begin() + std::min<size_t>(st.astcnt, st.astab.size()));
  r.drive_ns = drive_ns();
  return r;
}

Summary summary_of(const PrepareOptions& o, const Plan& plan, const Outcome& r, bool made) {
  Summary s;
  s.image = o.image;
  s.type = plan.type;
  s.geometry = plan.geometry;
  s.made = made;
  s.check = o.check;
  s.init = o.init;
  s.units = plan.units;
  // Worked out from the plan and not counted during the run: 1222 tracks of 17 sectors give 20774.
  if (o.check != CheckKind::none)
    for (const PlanUnit& u : plan.units) s.sectors_checked += int64_t(u.tracks) * kSectorsPerTrack;
  s.listed = r.listed;
  s.drive_ns = r.drive_ns;
  s.export_out = o.export_out;
  s.vhd = o.vhd;
  return s;
}

} // namespace

int prepare(const PrepareOptions& o, const MachineOptions& mo, PrepareSeams& seams) {
  auto refuse = [&](const std::string& why) {
    seams.err += kWho + why + "\n";
    return kRefused;
  };
  std::string cnf;
  Plan plan;
  if (std::string e = read_config(o.config, &cnf); !e.empty()) return refuse(e);
  if (std::string e = make_plan(o, cnf, &plan); !e.empty()) return refuse(e);
  if (std::string e = refuse_export(o); !e.empty()) return refuse(e);
  bool made = false;
  if (std::string e = ready_image(o.image, plan, &made); !e.empty()) return refuse(e);

  std::string error;
  std::unique_ptr<Machine> m = Machine::open(mo, &error);
  if (!m) return refuse(error);
  Outcome r = run_session(o, plan, *m, seams);
  // The note has to be fetched while the machine still exists.
  std::string note = m->closing_note();
  m.reset(); // the images are closed before anything reads them
  if (!note.empty()) seams.err += note + "\n";

  // The save's own messages follow as a second line whenever there are any, whichever step failed.
  auto failed = [&](const std::string& step, const std::string& why) {
    seams.err += kWho + step + " failed: " + why + "\n";
    if (!r.late.empty()) seams.err += kWho + "and the save at the end: " + r.late + "\n";
    return kStepFailed;
  };
  if (!r.failure.step.empty()) return failed(r.failure.step, r.failure.message);
  if (!o.export_out.empty()) {
    std::string report;
    if (std::string e = export_pc_disk({o.image, o.export_out, o.vhd, false}, posix_io(), &report); !e.empty())
      return failed("export", e);
  }
  Summary s = summary_of(o, plan, r, made);
  seams.out += o.json ? summary_json(s) : summary_text(s);
  return kPrepared;
}

} // namespace rz
