#!/usr/bin/env bash
# The figures of doc/speed.md's "Emulated drive time": the drive-time
# model's total (--disk-time) of each piece of work on the default 20 MB
# disk (615 x 4, type "20MB 615x4"), one session each in this order on one
# image, then the real time of the WRTCHK ALL session with and without
# --real-timing (the best of RUNS), and the wait limit against the slowest
# seek, from the constants of the source.
#
#   bench/drive_time.sh [BUILD_DIR] [RUNS]     (default: build, 3)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
runs=${2:-3}
prog=$build/rivuzaz
disk=$build/rivuzaz-disk
for b in "$prog" "$disk"; do
  [ -x "$b" ] || { echo "drive_time: $b not built (cmake --build $build)" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$src/RIVUZAZ.CNF" "$work/"
"$disk" create "$work/disk.img" --cylinders 615 --heads 4 >/dev/null
setup=$'\n\n\n1\n\n\n' # port, drives, configuration file, type 1 (the last, 20MB 615x4), unit 0

# Runs one session on the image with the work's lines; prints the
# emulated drive time it reports.
session() {
  local work_lines=$1
  shift
  printf '%s%sEXIT\n' "$setup" "$work_lines" |
    (cd "$work" && "$prog" --disk0 disk.img --disk-time "$@" >/dev/null 2>"$work/err") ||
    { echo "drive_time: session failed: $work_lines" >&2; cat "$work/err" >&2; exit 1; }
  grep -q '^rivuzaz: emulated drive time ' "$work/err" ||
    { echo "drive_time: no drive time from: $work_lines" >&2; cat "$work/err" >&2; exit 1; }
  [ "$(wc -l <"$work/err")" -eq 1 ] || { echo "drive_time: errors in: $work_lines" >&2; head "$work/err" >&2; exit 1; }
  sed 's/^rivuzaz: emulated drive time //' "$work/err"
}

# The best real time, in seconds, of RUNS sessions.
best() {
  local b=999 t0 t1
  for _ in $(seq "$runs"); do
    t0=$(date +%s%N)
    session "$@" >/dev/null
    t1=$(date +%s%N)
    b=$(awk "BEGIN{t = ($t1 - $t0) / 1e9; print (t < $b) ? t : $b}")
  done
  printf '%.2f' "$b"
}

echo "Emulated drive time, 615 x 4, one session each:"
for w in CLEARAST "FORMAT ALL"$'\nYES' "RDCHK ALL" "WRTCHK ALL"$'\nYES'; do
  printf '  %-11s %s\n' "${w%%$'\n'*}" "$(session "$w"$'\n')"
done
echo "Real time of the WRTCHK ALL session, best of $runs:"
printf '  %-15s %s s\n' "default" "$(best "WRTCHK ALL"$'\nYES\n')"
printf '  %-15s %s s\n' "--real-timing" "$(best "WRTCHK ALL"$'\nYES\n' --real-timing)"

# The constants the wait limit is made of.
const() {
  local v
  v=$(sed -n "s/^.*$2 = \([0-9'* ]*\);.*$/\1/p" "$src/$1" | head -1 | tr -d "' ")
  [ -n "$v" ] || { echo "drive_time: $2 not found in $1" >&2; exit 1; }
  echo $((v))
}
poll=$(const hdc/taskfile.h kPoll)
read_ns=$(const emu/controller.h kReadNs)
echo "Wait limit: $(echo "$poll" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta') status reads, $(awk "BEGIN{printf \"%.1f\", $poll * $read_ns / 1e9}") s" \
  "at $((read_ns / 1000)) us a read"
echo "Slowest seek: 1023 cylinders at rate 15, $(awk 'BEGIN{printf "%.1f", 1023 * 15 * 0.5 / 1000}') s"
