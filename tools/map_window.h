// The part of the disk a map shows: a range of cylinders and one of
// heads, the whole disk unless --cylinders A-B or --heads A-B narrow it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "emu/disk_defs.h"

namespace rz {

// A range of cylinders or heads.
struct Span {
  int first = 0, last = 0; // inclusive
  // The numbers in it.
  int count() const { return last - first + 1; }
  // Whether v is in it.
  bool has(int v) const { return v >= first && v <= last; }
  bool operator==(const Span&) const = default;
};

// The cylinders and heads a map shows.
struct MapWindow {
  Span cyls, heads;
  // Every cylinder and head of the disk.
  static MapWindow whole(const Geometry& g) { return {{0, g.cylinders - 1}, {0, g.heads - 1}}; }
  // Whether it shows the whole disk.
  bool whole_of(const Geometry& g) const { return cyls.count() == g.cylinders && heads.count() == g.heads; }
};

// "A-B" (A no more than B) or "N" (N-N), decimal; nullopt for anything
// else.
std::optional<Span> parse_span(std::string_view text);

// The window of the option texts (none: the whole range) on a disk of
// geometry g. Throws Usage naming the option when a text is no range or
// leaves the disk.
MapWindow map_window(const Geometry& g, const std::optional<std::string>& cyls,
                     const std::optional<std::string>& heads);

} // namespace rz
