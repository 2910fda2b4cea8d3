#!/usr/bin/env bash
# The program's surface checks against the host's own tools doing the same
# bytes on a file of the same size, in one run:
#
#   WRTCHK ALL   against  badblocks -w -b 512 -c 17 FILE  (four patterns written and read back)
#   RDCHK ALL    against  badblocks -b 512 -c 17 FILE     (one read pass)
#   FORMAT ALL   against  dd if=/dev/zero of=FILE bs=8704 count=TRACKS conv=notrunc
#
#   bench/fullsize.sh [BUILD_DIR] [RUNS]     (default: build, 3)
#
# Each side runs RUNS times; a ratio is the program's best time over the
# tool's best (at or below 1.0: no slower). Every run is a process of its
# own, timed from start to end; peak memory is the largest resident size
# of any of the program's runs.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
runs=${2:-3}
prog=$build/rivuzaz
disk=$build/rivuzaz-disk
for b in "$prog" "$disk"; do
  [ -x "$b" ] || { echo "fullsize: $b not built (cmake --build $build)" >&2; exit 2; }
done
badblocks=$(command -v badblocks || echo /usr/sbin/badblocks)
[ -x "$badblocks" ] || { echo "fullsize: badblocks not found (e2fsprogs; see setup.sh)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# cylinders heads alttrks unit-lines
geometries=(
  "306 4 1 -1"
  "615 4 2 -1"
  "1024 16 4 3855:3855:3855:3855:-1"
)

# Runs a command once; prints "seconds peak-kB". Input on standard input.
timed() {
  local t0 t1
  t0=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/mem" "$@" >/dev/null 2>"$work/err" ||
    { echo "fullsize: failed: $*" >&2; cat "$work/err" >&2; exit 1; }
  t1=$(date +%s%N)
  echo "$(awk "BEGIN{printf \"%.3f\", ($t1 - $t0) / 1e9}") $(tail -1 "$work/mem")"
}

# The best time of RUNS runs of a command, and the peak memory of any;
# prints "seconds peak-kB".
best() {
  local input=$1 best=999999 peak=0 t m
  shift
  for _ in $(seq "$runs"); do
    read -r t m < <(printf '%s' "$input" | (cd "$work" && timed "$@"))
    best=$(awk "BEGIN{print ($t < $best) ? $t : $best}")
    [ "$m" -gt "$peak" ] && peak=$m
  done
  echo "$best $peak"
}

ratio() { awk "BEGIN{printf \"%.2f\", $1 / $2}"; }

printf '%-9s %8s | %7s %7s %5s | %7s %7s %5s | %7s %7s %5s | %7s\n' geometry MB \
  wrtchk bb-w ratio rdchk bb-r ratio format dd ratio peak-MB
peak=0
for g in "${geometries[@]}"; do
  read -r cyls heads alt units <<<"$g"
  rm -f "$work"/d.img* "$work/ref.img"
  "$disk" create "$work/d.img" --cylinders "$cyls" --heads "$heads" >/dev/null
  {
    echo "! benchmark drive"
    echo "BENCH ${cyls}x${heads}:$((cyls - 1)):$((cyls / 2)):$((cyls - 1)):$((heads - 1)):0:$alt"
    IFS=: read -ra sizes <<<"$units"
    for s in "${sizes[@]}"; do echo "$s:0:32"; done
    echo "0"
  } >"$work/BENCH.CNF"
  setup=$'\n\nBENCH.CNF\n1\n\n\n'
  bytes=$((cyls * heads * 17 * 512))
  truncate -s "$bytes" "$work/ref.img"
  # A formatted disk to check, and a file the tools have written once.
  printf '%s' "${setup}CLEARAST"$'\nFORMAT ALL\nYES\nEXIT\n' | (cd "$work" && timed "$prog" --disk0 d.img) >/dev/null
  dd if=/dev/zero of="$work/ref.img" bs=8704 count=$((cyls * heads)) conv=notrunc status=none

  read -r t_fmt m1 < <(best "${setup}FORMAT ALL"$'\nYES\nEXIT\n' "$prog" --disk0 d.img)
  read -r t_wrt m2 < <(best "${setup}WRTCHK ALL"$'\nYES\nEXIT\n' "$prog" --disk0 d.img)
  read -r t_rd m3 < <(best "${setup}RDCHK ALL"$'\nEXIT\n' "$prog" --disk0 d.img)
  read -r r_fmt _ < <(best "" dd if=/dev/zero of=ref.img bs=8704 count=$((cyls * heads)) conv=notrunc)
  read -r r_wrt _ < <(best "" "$badblocks" -w -b 512 -c 17 ref.img)
  read -r r_rd _ < <(best "" "$badblocks" -b 512 -c 17 ref.img)
  for m in $m1 $m2 $m3; do [ "$m" -gt "$peak" ] && peak=$m; done
  gpeak=$(printf '%s\n' "$m1" "$m2" "$m3" | sort -n | tail -1)
  printf '%-9s %8.1f | %7s %7s %5s | %7s %7s %5s | %7s %7s %5s | %7.1f\n' "${cyls}x${heads}" \
    "$(awk "BEGIN{print $bytes / 1e6}")" \
    "$t_wrt" "$r_wrt" "$(ratio "$t_wrt" "$r_wrt")" "$t_rd" "$r_rd" "$(ratio "$t_rd" "$r_rd")" \
    "$t_fmt" "$r_fmt" "$(ratio "$t_fmt" "$r_fmt")" "$(awk "BEGIN{print $gpeak / 1024}")"
done
echo "peak memory of the program: $((peak / 1024)) MB ($peak kB)"
