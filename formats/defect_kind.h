// The kinds of media defect an image's description file names, and their
// names there and on the image tool's command line: "no-id",
// "no-dam+uncorrectable", "intermittent:3".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rz {

// A media defect: physical, so it survives formats and writes. Kinds are
// bits, so that one sector can have several at once (each sets its own
// error bit); a name joins them with "+".
enum class DefectKind : uint8_t {
  none = 0,              // no defect
  uncorrectable = 1 << 0, // read: error + uncorrectable data
  correctable = 1 << 1,   // read: data delivered, status corrected
  no_id = 1 << 2,         // read, write, scan ID: error + ID not found
  no_dam = 1 << 3,        // read: error + data address mark not found
  abort = 1 << 4,         // any command on it: error + aborted command
  write_fault = 1 << 5,   // write or format: write fault
  intermittent = 1 << 6,  // every P-th read: error + uncorrectable data
  partial = 1 << 7,       // once: a format stops after K IDs (track), a write after K bytes (sector)
};
// Both kinds at once.
constexpr DefectKind operator|(DefectKind a, DefectKind b) { return DefectKind(uint8_t(a) | uint8_t(b)); }
// Whether k has any kind of `of`.
constexpr bool has(DefectKind k, DefectKind of) { return (uint8_t(k) & uint8_t(of)) != 0; }
// The kinds whose name takes a number (":N").
constexpr DefectKind kNumberedDefects = DefectKind::intermittent | DefectKind::partial;

// "no-id", "no-dam+uncorrectable", "intermittent:3": the kinds in bit
// order, the one that takes a number with it.
std::string defect_name(DefectKind k, int param = 0);
// The kinds and number of a name; nullopt for an unknown kind, a number
// missing, or two kinds that take one.
std::optional<DefectKind> parse_defect(std::string_view name, uint16_t* param = nullptr);
// The longest name parse_defect takes: every kind that takes no number
// with the longer of the two that do, and its number in five digits.
constexpr size_t kLongestDefectName = 75;

} // namespace rz
