#!/usr/bin/env bash
# Prepares disks from 306 x 4 up to the full 1024 x 16 through the real
# program with scripted input, and compares its times with plain 512-byte
# pwrite/pread of the same bytes (pio_ref), measured in the same run.
#
#   bench/fullsize.sh [BUILD_DIR]      (default: build)
#
# Each command runs in a session of its own so that it is timed alone;
# the peak memory is the largest resident size of any session.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
prog=$build/rivuzaz
disk=$build/rivuzaz-disk
ref=$build/pio_ref
for b in "$prog" "$disk" "$ref"; do
  [ -x "$b" ] || { echo "fullsize: $b not built (cmake --build $build)" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# cylinders heads alttrks unit-lines
geometries=(
  "306 4 1 -1"
  "615 4 2 -1"
  "1024 8 4 3855:-1"
  "1024 16 4 3855:3855:3855:3855:-1"
)

# Runs one session; prints "seconds peak-kB".
session() {
  local input=$1
  ( cd "$work" && printf '%s' "$input" |
      /usr/bin/time -f '%e %M' -o "$work/time" "$prog" --disk0 "$work/d.img" >/dev/null 2>"$work/err" ) ||
    { echo "fullsize: session failed:" >&2; cat "$work/err" >&2; exit 1; }
  cat "$work/time"
}

printf '%-10s %9s %9s %9s %9s %7s %9s %7s %9s\n' geometry clearast format fmt-ref wrtchk wrt-ref init wrt/ref fmt/ref
peak=0
for g in "${geometries[@]}"; do
  read -r cyls heads alt units <<<"$g"
  rm -f "$work"/d.img*
  "$disk" create "$work/d.img" --cylinders "$cyls" --heads "$heads" >/dev/null
  {
    echo "! benchmark drive"
    echo "BENCH ${cyls}x${heads}:$((cyls - 1)):$((cyls / 2)):$((cyls - 1)):$((heads - 1)):0:$alt"
    IFS=: read -ra sizes <<<"$units"
    for s in "${sizes[@]}"; do echo "$s:0:32"; done
    echo "0"
  } >"$work/BENCH.CNF"
  nunits=$(tr ':' '\n' <<<"$units" | wc -l)
  setup=$'\n\nBENCH.CNF\n1\n\n\n'
  names=$(printf '\n%.0s' $(seq "$nunits"))
  read -r t_clear m1 < <(session "${setup}CLEARAST"$'\nEXIT\n')
  read -r t_fmt m2 < <(session "${setup}FORMAT ALL"$'\nYES\nEXIT\n')
  read -r t_wrt m3 < <(session "${setup}WRTCHK ALL"$'\nYES\nEXIT\n')
  read -r t_init m4 < <(session "${setup}INIT ALL"$'\nYES\n'"${names}EXIT"$'\n')
  for m in $m1 $m2 $m3 $m4; do [ "$m" -gt "$peak" ] && peak=$m; done
  # The units' blocks: everything after the alternate area.
  first=$((alt * 17))
  blocks=$((cyls * heads * 17 - first))
  rm -f "$work/ref.img"
  truncate -s $((cyls * heads * 17 * 512)) "$work/ref.img"
  r_fmt=$("$ref" "$work/ref.img" "$first" "$blocks" 1 0)
  r_wrt=$("$ref" "$work/ref.img" "$first" "$blocks" 4 4)
  printf '%-10s %9s %9s %9s %9s %7s %9s %7.2f %9.2f\n' "${cyls}x${heads}" "$t_clear" "$t_fmt" "$r_fmt" \
    "$t_wrt" "$r_wrt" "$t_init" "$(awk "BEGIN{print $t_wrt / $r_wrt}")" "$(awk "BEGIN{print $t_fmt / $r_fmt}")"
done
echo "peak memory: $((peak / 1024)) MB ($peak kB)"
