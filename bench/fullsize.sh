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
# Both sides work on the same file (the image's data file), in turn, RUNS
# times each; a ratio is the program's best time over the tool's best (at
# or below 1.0: no slower). Every run is a process of its own, timed from
# start to end; peak memory is the largest resident size of any of the
# program's runs.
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

# Runs a command once in the work folder, input on standard input; prints
# "seconds peak-kB".
timed() {
  local input=$1 t0 t1
  shift
  t0=$(date +%s%N)
  printf '%s' "$input" | (cd "$work" && /usr/bin/time -f '%M' -o "$work/mem" "$@" >/dev/null 2>"$work/err") ||
    { echo "fullsize: failed: $*" >&2; cat "$work/err" >&2; exit 1; }
  t1=$(date +%s%N)
  echo "$(awk "BEGIN{printf \"%.3f\", ($t1 - $t0) / 1e9}") $(tail -1 "$work/mem")"
}

ratio() { awk "BEGIN{printf \"%.2f\", $1 / $2}"; }
lesser() { awk "BEGIN{print ($1 < $2) ? $1 : $2}"; }

printf '%-9s %8s | %7s %7s %5s | %7s %7s %5s | %7s %7s %5s | %7s\n' geometry MB \
  wrtchk bb-w ratio rdchk bb-r ratio format dd ratio peak-MB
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
  setup=$'\n\nBENCH.CNF\n1\n\n\n'
  bytes=$((cyls * heads * 17 * 512))
  timed "${setup}CLEARAST"$'\nFORMAT ALL\nYES\nEXIT\n' "$prog" --disk0 d.img >/dev/null
  # Both sides work on the same file, the image's data file, in turn: the
  # same bytes in the same page cache. (The tools' writes leave the track
  # formats alone, so RDCHK still finds every track formatted.)
  b_fmt=999 b_dd=999 b_wrt=999 b_bbw=999 b_rd=999 b_bbr=999 gpeak=0
  for _ in $(seq "$runs"); do
    read -r t m < <(timed "${setup}FORMAT ALL"$'\nYES\nEXIT\n' "$prog" --disk0 d.img)
    b_fmt=$(lesser "$t" "$b_fmt"); [ "$m" -gt "$gpeak" ] && gpeak=$m
    read -r t _ < <(timed "" dd if=/dev/zero of=d.img bs=8704 count=$((cyls * heads)) conv=notrunc)
    b_dd=$(lesser "$t" "$b_dd")
    read -r t m < <(timed "${setup}WRTCHK ALL"$'\nYES\nEXIT\n' "$prog" --disk0 d.img)
    b_wrt=$(lesser "$t" "$b_wrt"); [ "$m" -gt "$gpeak" ] && gpeak=$m
    read -r t _ < <(timed "" "$badblocks" -w -b 512 -c 17 d.img)
    b_bbw=$(lesser "$t" "$b_bbw")
    read -r t m < <(timed "${setup}RDCHK ALL"$'\nEXIT\n' "$prog" --disk0 d.img)
    b_rd=$(lesser "$t" "$b_rd"); [ "$m" -gt "$gpeak" ] && gpeak=$m
    read -r t _ < <(timed "" "$badblocks" -b 512 -c 17 d.img)
    b_bbr=$(lesser "$t" "$b_bbr")
  done
  [ "$gpeak" -gt "$peak" ] && peak=$gpeak
  printf '%-9s %8.1f | %7s %7s %5s | %7s %7s %5s | %7s %7s %5s | %7.1f\n' "${cyls}x${heads}" \
    "$(awk "BEGIN{print $bytes / 1e6}")" \
    "$b_wrt" "$b_bbw" "$(ratio "$b_wrt" "$b_bbw")" "$b_rd" "$b_bbr" "$(ratio "$b_rd" "$b_bbr")" \
    "$b_fmt" "$b_dd" "$(ratio "$b_fmt" "$b_dd")" "$(awk "BEGIN{print $gpeak / 1024}")"
done
echo "peak memory of the program: $(awk "BEGIN{printf \"%.1f\", $peak / 1024}") MB ($peak kB)"
