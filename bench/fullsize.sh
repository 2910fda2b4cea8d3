#!/usr/bin/env bash
# The program's surface checks against the host's own tools doing the same
# bytes on a file of the same size, and against the copy floor:
#
#   WRTCHK ALL   against  badblocks -w -b 512 -c 17 FILE  (four patterns written and read back)
#   RDCHK ALL    against  badblocks -b 512 -c 17 FILE     (one read pass)
#   FORMAT ALL   against  dd if=/dev/zero of=FILE bs=8704 count=TRACKS conv=notrunc
#   floor        the same bytes moved in 512-byte pieces through one shared
#                mapping of the whole file (bench/floor_ref.cpp)
#
#   bench/fullsize.sh [BUILD_DIR] [RUNS] [STATE]   (default: build, 5, all)
#
# STATE is the image's page-cache state before every run: 2m (cached in
# 2 MB pages, as the program's own faults leave it), 4k (cached in 4 KB
# pages, as small writes or reads leave it), cold (not cached), or all
# three in turn. Only the image file is evicted (fsync and
# POSIX_FADV_DONTNEED on it), never the rest of the page cache.
#
# Both sides work on the same file (the image's data file), in pairs: the
# state is set, the program runs, the state is set again, the tool runs;
# RUNS pairs. Each line gives the median and the minimum of each side and
# the median of the pairs' ratios (program over tool: at or below 1.0, no
# slower), every run a process of its own timed from start to end. The
# floor's ratio is the program's median over the floor's. Memory is of the
# program's runs: the peak resident size (which counts the image's pages
# while they are mapped: page cache, shared, dropped at no cost) and,
# sampled, the peak of the private part (RssAnon).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
runs=${2:-5}
states=${3:-all}
[ "$states" = all ] && states="2m 4k cold"
prog=$build/rivuzaz
disk=$build/rivuzaz-disk
ref=$build/floor_ref
for b in "$prog" "$disk" "$ref"; do
  [ -x "$b" ] || { echo "fullsize: $b not built (cmake --build $build)" >&2; exit 2; }
done
for s in $states; do
  case $s in 2m | 4k | cold) ;; *) echo "fullsize: state $s: 2m, 4k, cold or all" >&2; exit 2 ;; esac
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
[ -n "${FULLSIZE_ONLY:-}" ] && geometries=("${geometries[@]: -1}") # the largest alone

# Sets the image's page-cache state.
prepare() {
  case $1 in
    2m) "$ref" cache2m "$work/d.img" ;;
    4k) "$ref" cache4k "$work/d.img" ;;
    cold) "$ref" evict "$work/d.img" ;;
  esac
}

# Runs a command once in the work folder, input on standard input; prints
# its seconds.
timed() {
  local input=$1 t0 t1
  shift
  t0=$(date +%s%N)
  printf '%s' "$input" | (cd "$work" && "$@" >/dev/null 2>"$work/err") ||
    { echo "fullsize: failed: $*" >&2; cat "$work/err" >&2; exit 1; }
  t1=$(date +%s%N)
  awk "BEGIN{printf \"%.4f\", ($t1 - $t0) / 1e9}"
}

# The program once, untimed, its memory sampled: prints "peak-rss-kB
# peak-private-kB".
memory() {
  local input=$1 pid anon=0 a
  shift
  printf '%s' "$input" >"$work/in"
  (cd "$work" && exec /usr/bin/time -f '%M' -o "$work/mem" "$@" <"$work/in" >/dev/null 2>"$work/err") &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    for p in $(pgrep -P "$pid" 2>/dev/null); do
      a=$(awk '/^RssAnon:/ {print $2}' "/proc/$p/status" 2>/dev/null || true)
      [ -n "$a" ] && [ "$a" -gt "$anon" ] && anon=$a
    done
    sleep 0.002
  done
  wait "$pid" || { echo "fullsize: failed: $*" >&2; cat "$work/err" >&2; exit 1; }
  echo "$(tail -1 "$work/mem") $anon"
}

median() { tr ' ' '\n' | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
minimum() { tr ' ' '\n' | sort -g | head -1; }
ratio() { awk "BEGIN{printf \"%.2f\", $1 / $2}"; }

printf '%-5s %-8s %6s | %-7s %7s %7s %7s %7s %5s | %7s %5s\n' state geometry MB \
  command prog p-min tool t-min ratio floor x-flr
peak=0 peak_anon=0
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
  mb=$(awk "BEGIN{printf \"%.1f\", $cyls * $heads * 17 * 512 / 1e6}")
  timed "${setup}CLEARAST"$'\nFORMAT ALL\nYES\nEXIT\n' "$prog" --disk0 d.img >/dev/null
  # The tools' writes leave the track formats alone, so RDCHK still finds
  # every track formatted.
  names=(WRTCHK RDCHK FORMAT)
  inputs=("${setup}WRTCHK ALL"$'\nYES\nEXIT\n' "${setup}RDCHK ALL"$'\nEXIT\n' "${setup}FORMAT ALL"$'\nYES\nEXIT\n')
  tools=("$badblocks -w -b 512 -c 17 d.img" "$badblocks -b 512 -c 17 d.img"
    "dd if=/dev/zero of=d.img bs=8704 count=$((cyls * heads)) conv=notrunc")
  whats=(wrtchk rdchk format)
  for state in $states; do
    prepare "$state"
    seen=$("$ref" state "$work/d.img")
    [ "$state" = cold ] && prepare cold
    for i in 0 1 2; do
      name=${names[i]} input=${inputs[i]} tool=${tools[i]} what=${whats[i]}
      read -r rss anon < <(memory "$input" "$prog" --disk0 d.img)
      [ "$rss" -gt "$peak" ] && peak=$rss
      [ "$anon" -gt "$peak_anon" ] && peak_anon=$anon
      ps="" ts="" fs="" rs=""
      for _ in $(seq "$runs"); do
        prepare "$state"
        p=$(timed "$input" "$prog" --disk0 d.img)
        prepare "$state"
        # shellcheck disable=SC2086 # the tool's words
        t=$(timed "" $tool)
        prepare "$state"
        f=$(timed "" "$ref" floor d.img "$what")
        ps+=" $p" ts+=" $t" fs+=" $f" rs+=" $(ratio "$p" "$t")"
      done
      pm=$(median <<<"${ps# }") tm=$(median <<<"${ts# }") fm=$(median <<<"${fs# }")
      printf '%-5s %-8s %6s | %-7s %7.4f %7.4f %7.4f %7.4f %5.2f | %7.4f %5.2f\n' "$state" "${cyls}x${heads}" "$mb" \
        "$name" "$pm" "$(minimum <<<"${ps# }")" "$tm" "$(minimum <<<"${ts# }")" "$(median <<<"${rs# }")" \
        "$fm" "$(ratio "$pm" "$fm")"
    done
    echo "      (before the runs: $seen; program's peak RSS $((rss / 1024)) MB, private $((anon / 1024)) MB)"
  done
done
echo "peak of the program: resident $(awk "BEGIN{printf \"%.1f\", $peak / 1024}") MB," \
  "private $(awk "BEGIN{printf \"%.1f\", $peak_anon / 1024}") MB (sampled); $runs pairs a line, load $(cut -d' ' -f1-3 /proc/loadavg)"
