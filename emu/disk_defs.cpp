/*
 * Checks the defects, faults and geometry of an emulated disk and keeps its defects in two forms.
 * set_defect holds them as a sorted list; DefectMap holds them in a flat array with a fixed run of
 * slots a track, so a lookup is one index computation, and walking the array gives the list's
 * order. Numbers and counts sit in a parallel array, made on first need, where an entry counts
 * only if the slot's kind takes a number.
 */
#include "emu/disk_defs.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>

namespace rz {
namespace {

constexpr DefectKind kNumbered = kNumberedDefects; // the kinds that take ":N"
constexpr int kMaxPeriod = 255; // its count, below P, fits a byte

constexpr std::array<std::pair<DriveFault, std::string_view>, 6> kFaultNames{{
    {DriveFault::none, "none"},
    {DriveFault::not_ready, "not-ready"},
    {DriveFault::write_fault, "write-fault"},
    {DriveFault::seek_error, "seek-error"},
    {DriveFault::restore_error, "restore-error"},
    {DriveFault::hang, "hang"},
}};

// Whole-track defects sort before the track's sector defects.
auto key(const Defect& d) { return std::tuple(d.cylinder, d.head, d.sector); }

} // namespace

std::string check_defect(const Defect& d) {
  // P is checked before the count, so a P of 0 is reported as a bad P. With P of 3 the count may
  // be 0 to 2.
  if (has(d.kind, DefectKind::intermittent) && (d.param < 1 || d.param > kMaxPeriod))
    return "intermittent:P needs P of 1 to " + std::to_string(kMaxPeriod);
  if (has(d.kind, DefectKind::intermittent) && d.count >= d.param) return "the count of intermittent:P is below P";
  if (has(d.kind, DefectKind::partial) && d.count > 1) return "the count of partial:K is 0 or 1";
  if (has(d.kind, DefectKind::partial)) {
    // A whole format stops after K IDs of 17, a sector's write after K bytes of 512.
    const int most = d.sector == kAllSectors ? kSectorsPerTrack - 1 : kSectorSize - 1;
    if (d.param > most)
      return "partial:K needs K of 0 to " + std::to_string(most) + (d.sector == kAllSectors ? " on a track" : " on a sector");
  }
  if (!has(d.kind, kNumbered) && (d.param != 0 || d.count != 0)) return "only intermittent and partial take a number";
  return {};
}

std::string_view fault_name(DriveFault f) {
  for (auto& [fault, name] : kFaultNames)
    if (fault == f) return name;
  // Reached only by a value outside the table; parse_fault does not take this name back.
  return "?";
}

std::optional<DriveFault> parse_fault(std::string_view name) {
  for (auto& [fault, n] : kFaultNames)
    if (n == name) return fault;
  return std::nullopt;
}

std::string check_geometry(const Geometry& g) {
  if (g.cylinders < 1 || g.cylinders > kMaxCylinders)
    return "cylinders must be 1 to " + std::to_string(kMaxCylinders);
  if (g.heads < kMinHeads || g.heads > kMaxHeads)
    return "heads must be " + std::to_string(kMinHeads) + " to " + std::to_string(kMaxHeads);
  return {};
}

void set_defect(DiskSpec& spec, const Defect& d) {
  auto& v = spec.defects;
  // Erasing first keeps one entry a place and makes removal the same path. A sector's defect
  // leaves its track's entry alone, as kAllSectors never equals its number.
  std::erase_if(v, [&](const Defect& e) {
    if (e.cylinder != d.cylinder || e.head != d.head) return false;
    return d.sector == kAllSectors || e.sector == d.sector;
  });
  if (d.kind != DefectKind::none) v.push_back(d);
  std::sort(v.begin(), v.end(), [](const Defect& a, const Defect& b) { return key(a) < key(b); });
}

DefectMap::DefectMap(const Geometry& g) : g_(g) {}

DefectMap::DefectMap(const Geometry& g, const std::vector<Defect>& defects) : DefectMap(g) {
  for (const Defect& d : defects) set(d);
}

void DefectMap::set(const Defect& d) {
  if (slots_.empty()) slots_.resize(size_t(g_.tracks()) * kSlots);
  const size_t t = slot(d.cylinder, d.head);
  // With 2 heads, cylinder 1, head 0 starts at slot 36, so its sector 5 is slot 42.
  const size_t at = d.sector == kAllSectors ? t : t + 1 + size_t(d.sector);
  // Clearing must come before the store below, which would otherwise be wiped.
  if (d.sector == kAllSectors)
    std::fill(slots_.begin() + ptrdiff_t(t), slots_.begin() + ptrdiff_t(t + kSlots), DefectKind::none);
  slots_[at] = d.kind;
  // A slot's number and count mean something only while its kind takes a
  // number.
  if (has(d.kind, kNumbered)) {
    if (extra_.empty()) extra_.resize(slots_.size());
    extra_[at] = {d.param, d.count};
  }
}

// A track's entry is shared: a count changed through one sector shows for all sectors without
// their own defect.
DefectMap::Extra* DefectMap::extra(int cyl, int head, int sector) {
  if (slots_.empty()) return nullptr;
  const size_t t = slot(cyl, head);
  const bool own = sector != kAllSectors && slots_[t + 1 + size_t(sector)] != DefectKind::none;
  const size_t at = own ? t + 1 + size_t(sector) : t;
  return has(slots_[at], kNumbered) ? &extra_[at] : nullptr;
}

void DefectMap::each(const std::function<void(const Defect&)>& f) const {
  const size_t per_cyl = size_t(g_.heads) * kSlots;
  for (size_t at = 0; at < slots_.size(); ++at) {
    const DefectKind kind = slots_[at];
    if (kind == DefectKind::none) continue;
    const size_t k = at % kSlots;
    // The kind is tested first because extra_ may still be empty.
    const Extra x = has(kind, kNumbered) ? extra_[at] : Extra{};
    // Undoes slot(): with 2 heads, 42 gives cylinder 1, head 0 and k of 6, sector 5.
    f({int(at / per_cyl), int(at % per_cyl / kSlots), k == 0 ? kAllSectors : int(k) - 1, kind, x.count, x.param});
  }
}

std::vector<Defect> DefectMap::list() const {
  // Made at its size: a long list must not be copied while it grows.
  std::vector<Defect> out;
  out.reserve(slots_.size() - size_t(std::count(slots_.begin(), slots_.end(), DefectKind::none)));
  each([&](const Defect& d) { out.push_back(d); });
  return out;
}

} // namespace rz
