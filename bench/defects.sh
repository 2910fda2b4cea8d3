#!/bin/sh
# bench/defects.sh [BUILD_DIR] [RUNS]
#
# What a disk with many media defects costs: a 1024 x 16 disk, formatted,
# then given 100,000 uncorrectable sectors in its description. Prints the
# write calls per failure report of an RDCHK ALL (by strace, when it is
# there), the start-up of a session that only selects the drive (median
# of RUNS, 7 by default) with and without the defects, and RDCHK ALL and
# WRTCHK ALL with and without them.
set -eu
BUILD=$(cd "${1:-build}" && pwd)
RUNS=${2:-7}
RZ=$BUILD/rivuzaz
RZD=$BUILD/rivuzaz-disk
DEFECTS=100000
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

cat > RIVUZAZ.CNF <<'CNF'
BENCH 1024x16:1023:512:1023:15:0:4
3276:0:32
3276:0:32
3276:0:32
3276:0:32
-1:0:32
0
CNF

SELECT='\n\n\n1\n\n\n'
"$RZD" create clean.img --cylinders 1024 --heads 16 > /dev/null
printf "${SELECT}FORMAT ALL\nYES\nEXIT\n" | "$RZ" --disk0 clean.img > /dev/null 2>&1
for ext in "" .trk; do cp "clean.img$ext" "bad.img$ext"; done

# The description: the clean one's fields, then the defects one a line,
# spread over the whole disk (every sector whose number is 0 to 8 modulo
# 25, the first DEFECTS of them).
python3 - "$DEFECTS" clean.img.json bad.img.json <<'PY'
import sys
n, src, dst = int(sys.argv[1]), sys.argv[2], sys.argv[3]
head = open(src).read()
head = head[:head.index('"defects"')]
lines = []
i = 0
while len(lines) < n:
    if i % 25 < 9:
        c, r = divmod(i, 16 * 17)
        h, s = divmod(r, 17)
        lines.append('    {"cylinder":%d,"head":%d,"sector":%d,"kind":"uncorrectable"}' % (c, h, s))
    i += 1
open(dst, "w").write(head + '"defects": [\n' + ",\n".join(lines) + "\n  ]\n}\n")
PY

now() { date +%s.%N; }
# Seconds of one session on a fresh copy of IMAGE, its input INPUT.
session() { # IMAGE INPUT
  for ext in "" .json .trk; do cp "$1$ext" "run.img$ext"; done
  t0=$(now)
  printf "$2" | "$RZ" --disk0 run.img > /dev/null 2>&1 || true
  t1=$(now)
  echo "$t1 - $t0" | bc
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ms() { awk '{printf "%.0f ms", $1 * 1000}'; }
timed() { # IMAGE INPUT RUNS
  i=0
  while [ $i -lt "$3" ]; do session "$1" "$2"; i=$((i + 1)); done | median
}

if command -v strace > /dev/null 2>&1; then
  for ext in "" .json .trk; do cp "bad.img$ext" "run.img$ext"; done
  printf "${SELECT}RDCHK ALL\nEXIT\n" | strace -f -c -e trace=write -o strace.out "$RZ" --disk0 run.img > /dev/null 2> rdchk.err || true
  writes=$(awk '$NF == "write" {print $4}' strace.out)
  reports=$(grep -c ' error$' rdchk.err || true)
  echo "RDCHK ALL, $DEFECTS defects: $reports failure reports, $writes write calls," \
    "$(echo "scale=2; $writes / $reports" | bc) a report"
fi
echo "start-up, no defects:        $(timed clean.img "${SELECT}EXIT\n" "$RUNS" | ms)"
echo "start-up, $DEFECTS defects:  $(timed bad.img "${SELECT}EXIT\n" "$RUNS" | ms)"
R=$(( (RUNS + 1) / 2 ))
echo "RDCHK ALL, no defects:       $(timed clean.img "${SELECT}RDCHK ALL\nEXIT\n" "$R" | ms)"
echo "RDCHK ALL, $DEFECTS defects: $(timed bad.img "${SELECT}RDCHK ALL\nEXIT\n" "$R" | ms)"
echo "WRTCHK ALL, no defects:      $(timed clean.img "${SELECT}WRTCHK ALL\nYES\nEXIT\n" "$R" | ms)"
echo "WRTCHK ALL, $DEFECTS defects:$(timed bad.img "${SELECT}WRTCHK ALL\nYES\nEXIT\n" "$R" | ms)"
