#include "platform/disk_defs.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>

namespace rz {
namespace {

constexpr std::array<std::pair<DefectKind, std::string_view>, 7> kDefectNames{{
    {DefectKind::none, "none"},
    {DefectKind::uncorrectable, "uncorrectable"},
    {DefectKind::correctable, "correctable"},
    {DefectKind::no_id, "no-id"},
    {DefectKind::no_dam, "no-dam"},
    {DefectKind::abort, "abort"},
    {DefectKind::write_fault, "write-fault"},
}};

constexpr std::array<std::pair<DriveFault, std::string_view>, 3> kFaultNames{{
    {DriveFault::none, "none"},
    {DriveFault::not_ready, "not-ready"},
    {DriveFault::write_fault, "write-fault"},
}};

// Whole-track defects sort before the track's sector defects.
auto key(const Defect& d) { return std::tuple(d.cylinder, d.head, d.sector); }

} // namespace

std::string_view defect_name(DefectKind k) {
  for (auto& [kind, name] : kDefectNames)
    if (kind == k) return name;
  return "?";
}

std::optional<DefectKind> parse_defect(std::string_view name) {
  for (auto& [kind, n] : kDefectNames)
    if (n == name) return kind;
  return std::nullopt;
}

std::string_view fault_name(DriveFault f) {
  for (auto& [fault, name] : kFaultNames)
    if (fault == f) return name;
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
  std::erase_if(v, [&](const Defect& e) {
    if (e.cylinder != d.cylinder || e.head != d.head) return false;
    return d.sector == kAllSectors || e.sector == d.sector;
  });
  if (d.kind != DefectKind::none) v.push_back(d);
  std::sort(v.begin(), v.end(), [](const Defect& a, const Defect& b) { return key(a) < key(b); });
}

DefectMap::DefectMap(const Geometry& g) : g_(g), slots_(size_t(g.tracks()) * kSlots) {}

DefectMap::DefectMap(const Geometry& g, const std::vector<Defect>& defects) : DefectMap(g) {
  for (const Defect& d : defects) set(d);
}

void DefectMap::set(const Defect& d) {
  const size_t t = slot(d.cylinder, d.head);
  if (d.sector == kAllSectors) {
    std::fill(slots_.begin() + ptrdiff_t(t), slots_.begin() + ptrdiff_t(t + kSlots), DefectKind::none);
    slots_[t] = d.kind;
  } else {
    slots_[t + 1 + size_t(d.sector)] = d.kind;
  }
}

std::vector<Defect> DefectMap::list() const {
  const size_t n = slots_.size() - size_t(std::count(slots_.begin(), slots_.end(), DefectKind::none));
  std::vector<Defect> out;
  out.reserve(n);
  for (int c = 0; c < g_.cylinders; ++c)
    for (int h = 0; h < g_.heads; ++h)
      for (size_t k = 0; k < kSlots; ++k)
        if (DefectKind kind = slots_[slot(c, h) + k]; kind != DefectKind::none)
          out.push_back({c, h, k == 0 ? kAllSectors : int(k) - 1, kind});
  return out;
}

} // namespace rz
