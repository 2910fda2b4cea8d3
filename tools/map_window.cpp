/*
 * Turns the option texts into inclusive ranges checked against the disk. parse_span judges only
 * the form of a text and knows no disk; span_of adds the disk's upper bound and throws Usage for
 * either failure. map_window takes the cylinders first, so they are the ones reported when both
 * options are wrong.
 */
#include "tools/map_window.h"

#include <charconv>

#include "tools/tool_fail.h"

namespace rz {
namespace {

// A decimal number of at most four digits (no disk has more cylinders).
std::optional<int> small_number(std::string_view s) {
  int v = 0;
  if (s.empty() || s.size() > 4) return std::nullopt;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops at the first character it cannot use, so "0x10" would pass as 0 without the
  // test of end.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

Span span_of(const std::optional<std::string>& given, const char* option, int count, const char* things) {
  if (!given) return {0, count - 1};
  const std::string& text = *given;
  const std::optional<Span> s = parse_span(text);
  if (!s) throw Usage{std::string(option) + " must be A-B (A no more than B) or N, not \"" + text + "\""};
  // Testing last is enough, as parse_span has made sure that first is no larger.
  if (s->last >= count)
    throw Usage{std::string(option) + " " + text + ": this disk has " + things + " 0 to " + std::to_string(count - 1)};
  return *s;
}

} // namespace

std::optional<Span> parse_span(std::string_view text) {
  const size_t dash = text.find('-');
  const auto a = small_number(text.substr(0, dash));
  // Without a dash the one number serves as both ends. Only the first dash splits, so "1-2-3"
  // leaves "2-3", which small_number refuses.
  const auto b = dash == std::string_view::npos ? a : small_number(text.substr(dash + 1));
  if (!a || !b || *a > *b) return std::nullopt;
  return Span{*a, *b};
}

MapWindow map_window(const Geometry& g, const std::optional<std::string>& cyls,
                     const std::optional<std::string>& heads) {
  return {span_of(cyls, "--cylinders", g.cylinders, "cylinders"), span_of(heads, "--heads", g.heads, "heads")};
}

} // namespace rz
