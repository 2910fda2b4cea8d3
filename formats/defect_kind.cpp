// The names of the defect kinds.
#include "formats/defect_kind.h"

#include <algorithm>
#include <array>
#include <utility>

namespace rz {
namespace {

// In bit order, which is the order of a joined name.
constexpr std::array<std::pair<DefectKind, std::string_view>, 8> kDefectNames{{
    {DefectKind::uncorrectable, "uncorrectable"},
    {DefectKind::correctable, "correctable"},
    {DefectKind::no_id, "no-id"},
    {DefectKind::no_dam, "no-dam"},
    {DefectKind::abort, "abort"},
    {DefectKind::write_fault, "write-fault"},
    {DefectKind::intermittent, "intermittent"},
    {DefectKind::partial, "partial"},
}};
// The largest value of the uint16_t that parse_defect hands back, so its cast loses nothing.
constexpr int kMaxParam = 65535;

// A whole number of 1 to 5 digits, or -1.
int small_number(std::string_view t) {
  // Five digits reach 99999 at most, so v can't overflow; leading zeros count as digits, and
  // "00255" gives 255.
  if (t.empty() || t.size() > 5) return -1;
  int v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v <= kMaxParam ? v : -1;
}

} // namespace

// Walks the table rather than the order the kinds were given in, so "no-dam+no-id" parsed and
// printed becomes "no-id+no-dam". param is ignored unless k has a numbered kind.
std::string defect_name(DefectKind k, int param) {
  if (k == DefectKind::none) return "none";
  std::string out;
  for (auto& [kind, name] : kDefectNames) {
    if (!has(k, kind)) continue;
    if (!out.empty()) out += '+';
    out += name;
    if (has(kind, kNumberedDefects)) out += ":" + std::to_string(param);
  }
  return out;
}

std::optional<DefectKind> parse_defect(std::string_view name, uint16_t* param) {
  if (name == "none") return DefectKind::none;
  DefectKind k = DefectKind::none;
  int number = 0;
  while (true) {
    const size_t plus = name.find('+');
    // Without a '+', plus is npos and the word is all that remains. After a trailing '+' the next
    // word is empty, matches no table entry and is refused.
    std::string_view word = name.substr(0, plus);
    const size_t colon = word.find(':');
    const std::string_view base = word.substr(0, colon);
    auto it = std::find_if(kDefectNames.begin(), kDefectNames.end(), [&](auto& e) { return e.second == base; });
    if (it == kDefectNames.end() || has(k, it->first)) return std::nullopt;
    if (has(it->first, kNumberedDefects) != (colon != std::string_view::npos)) return std::nullopt; // ":N" iff it takes one
    // The check above ensures a colon here, so colon + 1 is a valid start; "partial:" leaves an
    // empty number, which small_number refuses.
    if (has(it->first, kNumberedDefects) && (has(k, kNumberedDefects) || (number = small_number(word.substr(colon + 1))) < 0))
      return std::nullopt;
    k = k | it->first;
    if (plus == std::string_view::npos) break;
    name.remove_prefix(plus + 1);
  }
  if (param) *param = uint16_t(number);
  return k;
}

} // namespace rz
